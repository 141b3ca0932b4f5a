#pragma once

// Decodes UTF-8 that arrives in pieces: a character split between two pieces is joined. Strict
// decoding throws Utf8DecodeError for malformed bytes (the piece is dropped and decoding goes on
// afresh with the next one); lenient decoding puts U+FFFD in their place.

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace velmo {

class Utf8DecodeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class Utf8ChunkDecoder
{
public:
    enum class Mode { strict, lenient };
    explicit Utf8ChunkDecoder(Mode mode = Mode::strict) : m_mode(mode) {}

    QString decode(QByteArrayView piece);
    // The end of the input: an incomplete character left over is malformed.
    QString finish();

private:
    QString convert(QByteArrayView bytes);

    Mode m_mode;
    QByteArray m_pending;
};

} // namespace velmo
