#include "core/api_client/utf8_chunk_decoder.h"

#include <QStringDecoder>

namespace velmo {

namespace {

// The length of the sequence a lead byte starts; 0 for a byte that cannot start one.
int utf8SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xc2 && lead <= 0xdf)
        return 2;
    if (lead >= 0xe0 && lead <= 0xef)
        return 3;
    if (lead >= 0xf0 && lead <= 0xf4)
        return 4;
    return 0;
}

// Where the incomplete character at the end of `bytes` begins, or its size when there is none.
qsizetype completePrefixLength(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if ((byte & 0xc0) == 0x80)
            continue; // a continuation byte: look further back for its lead
        const int length = utf8SequenceLength(byte);
        return length > back ? size - back : size;
    }
    return size;
}

// The length of the well-formed sequence at `at`, or 0 when the bytes there are malformed.
int wellFormedLength(QByteArrayView bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    const int length = utf8SequenceLength(lead);
    if (length <= 1 || at + length > bytes.size())
        return length == 1 ? 1 : 0;
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    if (lead == 0xe0)
        low = 0xa0;
    else if (lead == 0xed)
        high = 0x9f; // no surrogates
    else if (lead == 0xf0)
        low = 0x90;
    else if (lead == 0xf4)
        high = 0x8f; // nothing above U+10FFFF
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (int i = 2; i < length; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80)
            return 0;
    }
    return length;
}

QString convert(QByteArrayView bytes, bool *malformed)
{
    // A U+FEFF inside the stream is text like any other, wherever a piece begins.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    *malformed = decoder.hasError();
    return text;
}

QList<Utf8Segment> splitAtMalformedBytes(QByteArrayView bytes)
{
    QList<Utf8Segment> segments;
    qsizetype runStart = 0;
    qsizetype at = 0;
    bool unused = false;
    while (at < bytes.size()) {
        if (const int length = wellFormedLength(bytes, at); length > 0) {
            at += length;
            continue;
        }
        segments.append({convert(bytes.sliced(runStart, at - runStart), &unused), true});
        while (at < bytes.size() && wellFormedLength(bytes, at) == 0)
            ++at;
        runStart = at;
    }
    if (runStart < bytes.size())
        segments.append({convert(bytes.sliced(runStart), &unused), false});
    return segments;
}

} // namespace

QList<Utf8Segment> Utf8ChunkDecoder::decodeSegments(QByteArrayView piece)
{
    QByteArray joined;
    QByteArrayView input = piece;
    if (!m_pending.isEmpty()) {
        joined = std::exchange(m_pending, QByteArray());
        joined.append(piece);
        input = joined;
    }
    const qsizetype complete = completePrefixLength(input);
    m_pending = input.sliced(complete).toByteArray();
    const QByteArrayView bytes = input.first(complete);
    bool malformed = false;
    QList<Utf8Segment> segments;
    if (QString text = convert(bytes, &malformed); !malformed || m_mode == Mode::lenient)
        segments.append(Utf8Segment{std::move(text), false});
    else
        segments = splitAtMalformedBytes(bytes);
    // Only the first character of the whole input may be a byte-order mark to drop.
    if (m_atStart && complete > 0) {
        m_atStart = false;
        if (!segments.isEmpty() && segments.first().text.startsWith(QChar(0xfeff)))
            segments.first().text.remove(0, 1);
    }
    return segments;
}

QString Utf8ChunkDecoder::decode(QByteArrayView piece)
{
    QString text;
    bool malformed = false;
    for (const Utf8Segment &segment : decodeSegments(piece)) {
        text += segment.text;
        malformed = malformed || segment.malformedAfter;
    }
    if (malformed)
        throw Utf8DecodeError("Invalid UTF-8 in the answer");
    return text;
}

QString Utf8ChunkDecoder::finish()
{
    if (m_pending.isEmpty())
        return QString();
    const QByteArray pending = std::exchange(m_pending, QByteArray());
    if (m_mode == Mode::strict)
        throw Utf8DecodeError("Incomplete UTF-8 character at the end of the answer");
    bool unused = false;
    return convert(pending, &unused);
}

} // namespace velmo
