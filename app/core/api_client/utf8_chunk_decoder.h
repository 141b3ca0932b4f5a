#pragma once

// Decodes UTF-8 that arrives in pieces: a character split between two pieces is joined, and a
// byte-order mark is dropped at the very start of the input only, so the text does not depend on
// where the pieces were cut. Strict decoding reports malformed bytes: decodeSegments() splits a
// piece's text where they stood (the bytes themselves are dropped), decode() throws
// Utf8DecodeError. Lenient decoding puts U+FFFD in their place.

#include <QByteArray>
#include <QList>
#include <QString>

#include <stdexcept>

namespace velmo {

class Utf8DecodeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct Utf8Segment
{
    QString text;
    // Malformed bytes followed this text.
    bool malformedAfter = false;
};

class Utf8ChunkDecoder
{
public:
    enum class Mode { strict, lenient };
    explicit Utf8ChunkDecoder(Mode mode = Mode::strict)
        : m_mode(mode)
    {}

    // The piece's text in order; an incomplete character at its end waits for the next piece.
    QList<Utf8Segment> decodeSegments(QByteArrayView piece);
    // The piece's text; throws Utf8DecodeError for malformed bytes (strict), after which decoding
    // goes on with the next piece.
    QString decode(QByteArrayView piece);
    // The end of the input: an incomplete character left over is malformed.
    QString finish();

private:
    Mode m_mode;
    QByteArray m_pending;
    bool m_atStart = true;
};

} // namespace velmo
