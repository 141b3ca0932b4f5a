// An application library for the engine tests: its entry shows a root view, which notes the
// engine view the context named, and registers two shutdown hooks that append to the file named
// by its first argument.

#include "velmo_engine/app_context.h"

#include <QFile>
#include <QVariant>
#include <QWidget>

namespace {

void append(const QString &path, const QByteArray &line)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line + '\n');
}

} // namespace

extern "C" Q_DECL_EXPORT void velmoAppMain(velmo::engine::AppContext *context)
{
    const QString record = context->entrypointArguments().value(0);
    auto *root = new QWidget;
    root->setObjectName(QStringLiteral("probeRoot"));
    root->setProperty("contextView", QVariant::fromValue(static_cast<QObject *>(context->view())));
    context->addShutdownHook([record] { append(record, "first registered"); });
    context->addShutdownHook(
        [record, root] { append(record, root->objectName().toUtf8() + " still shown"); });
    context->runApp(root);
}
