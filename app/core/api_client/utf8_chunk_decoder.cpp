#include "core/api_client/utf8_chunk_decoder.h"

#include <QStringDecoder>

namespace velmo {

namespace {

// The length of the sequence a lead byte starts; 0 for a byte that cannot start one.
int sequenceLength(unsigned char lead)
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
        const int length = sequenceLength(byte);
        return length > back ? size - back : size;
    }
    return size;
}

} // namespace

QString Utf8ChunkDecoder::convert(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError() && m_mode == Mode::strict)
        throw Utf8DecodeError("Invalid UTF-8 in the answer");
    return text;
}

QString Utf8ChunkDecoder::decode(QByteArrayView piece)
{
    QByteArray bytes;
    QByteArrayView input = piece;
    if (!m_pending.isEmpty()) {
        bytes = m_pending;
        bytes.append(piece);
        input = bytes;
        m_pending.clear();
    }
    const qsizetype complete = completePrefixLength(input);
    const QByteArray rest = input.sliced(complete).toByteArray();
    QString text = convert(input.first(complete));
    m_pending = rest;
    return text;
}

QString Utf8ChunkDecoder::finish()
{
    if (m_pending.isEmpty())
        return QString();
    const QByteArray pending = std::exchange(m_pending, QByteArray());
    if (m_mode == Mode::strict)
        throw Utf8DecodeError("Incomplete UTF-8 character at the end of the answer");
    return convert(pending);
}

} // namespace velmo
