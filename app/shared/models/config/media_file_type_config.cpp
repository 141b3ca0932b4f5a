#include "shared/models/config/media_file_type_config.h"

#include "core/utils/white_space.h"

namespace velmo {

namespace {

void appendOnce(QStringList &list, const QString &value)
{
    if (!list.contains(value))
        list.append(value);
}

// The text elements of a JSON list, normalised, without empty results and repeats; anything but
// a list gives an empty list.
QStringList parseExtensions(const json::Value *value)
{
    QStringList extensions;
    if (!value || !value->is_array())
        return extensions;
    for (const json::Value &element : value->get_array()) {
        if (!element.is_string())
            continue;
        const QString extension =
            MediaFileTypeConfig::normalizeExtension(json::toQString(element.get_string()));
        if (!extension.isEmpty())
            appendOnce(extensions, extension);
    }
    return extensions;
}

const json::Value *extensionsMember(const json::Object *object, std::string_view key)
{
    if (!object)
        return nullptr;
    const json::Value *value = object->if_contains(key);
    return value && !value->is_null() ? value : nullptr;
}

} // namespace

QStringList MediaFileTypeConfig::defaultBookExtensions()
{
    return {QStringLiteral("epub")};
}

QStringList MediaFileTypeConfig::defaultImageExtensions()
{
    return {QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
            QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("webp"),
            QStringLiteral("bmp"),  QStringLiteral("gif"),  QStringLiteral("tiff"),
            QStringLiteral("tif")};
}

QStringList MediaFileTypeConfig::defaultTextImportExtensions()
{
    return {QStringLiteral("txt"), QStringLiteral("docx"), QStringLiteral("pdf")};
}

MediaFileTypeConfig MediaFileTypeConfig::builtIn()
{
    MediaFileTypeConfig config;
    config.videoExtensions = {QStringLiteral("mp4"),  QStringLiteral("m4v"), QStringLiteral("mov"),
                              QStringLiteral("avi"),  QStringLiteral("wmv"), QStringLiteral("flv"),
                              QStringLiteral("webm"), QStringLiteral("mkv"), QStringLiteral("mpeg"),
                              QStringLiteral("mpg"),  QStringLiteral("3gp"), QStringLiteral("3g2"),
                              QStringLiteral("ts"),   QStringLiteral("mxf")};
    config.audioExtensions = {QStringLiteral("mp3"),  QStringLiteral("wav"),
                              QStringLiteral("aac"),  QStringLiteral("flac"),
                              QStringLiteral("ogg"),  QStringLiteral("m4a"),
                              QStringLiteral("wma"),  QStringLiteral("aiff"),
                              QStringLiteral("alac"), QStringLiteral("opus")};
    return config;
}

MediaFileTypeConfig MediaFileTypeConfig::fromJson(const json::Value &value)
{
    const json::Object *object = value.if_object();
    MediaFileTypeConfig config;
    config.videoExtensions = parseExtensions(extensionsMember(object, "videoExtensions"));
    config.audioExtensions = parseExtensions(extensionsMember(object, "audioExtensions"));
    if (const json::Value *books = extensionsMember(object, "bookExtensions"))
        config.bookExtensions = parseExtensions(books);
    if (const json::Value *images = extensionsMember(object, "imageExtensions"))
        config.imageExtensions = parseExtensions(images);
    if (const json::Value *documents = extensionsMember(object, "textImportExtensions"))
        config.textImportExtensions = parseExtensions(documents);
    return config;
}

QString MediaFileTypeConfig::normalizeExtension(const QString &extension)
{
    QString normalized = trimWhiteSpace(extension).toLower();
    if (normalized.startsWith(QLatin1Char('.')))
        normalized.remove(0, 1);
    return normalized;
}

QStringList MediaFileTypeConfig::allowedExtensions() const
{
    QStringList allowed;
    for (const QStringList *list : {&videoExtensions, &audioExtensions, &bookExtensions}) {
        for (const QString &extension : *list)
            appendOnce(allowed, extension);
    }
    return allowed;
}

} // namespace velmo
