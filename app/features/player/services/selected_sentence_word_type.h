#pragma once

// What a selection inside a subtitle sentence looks up, and whether it is one word of the
// sentence or a phrase: words and phrases are looked up and shown differently.

#include "shared/repository/transcript_sentences_repository.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace velmo {

// The selection cleaned for a look-up: without object replacement characters, trimmed, runs of
// spaces made one. Spaced Thai (the player spaces Thai words apart) is mapped back to the
// sentence's own unspaced span when exactly one such span matches.
QString selectedSentenceLookupText(const QString &selectedText, const QString &sentenceText);

// Whether the looked-up text is exactly one word of the sentence, by the sentence's words on the
// server; while the server's sentence is missing, has no words or is not the one shown, and on
// any failure (logged under "SelectedSentenceWordType"), whether the text has no whitespace.
QCoro::Task<bool> isSingleSelectedSentenceWord(QString sentenceText, QString lookupText,
                                               qint64 sentenceId,
                                               const TranscriptSentencesRepository &sentences);

} // namespace velmo
