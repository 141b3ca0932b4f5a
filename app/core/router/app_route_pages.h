#pragma once

// The application routes whose pages follow rules of their own (the route table names them):
//
// - "/generate-content": the query collectionId (integer or nothing) and an extra map with text
//   keys (any other extra counts as no map): "prefilledText" (text or nothing), "skippedPages"
//   (when a list: its numbers as whole numbers in order, else nothing), "importDocument" (a
//   picked file, else nothing), "ocrReview" (true only for the boolean true).
// - "/ocr-import": the query collectionId and an extra map: "imagePath" and "imageName" (text or
//   nothing), "imagePaths" and "imageNames" (a list's text members, or nothing), "returnResult".
// - "/sentence-snip-detail": the extra if a sentence snip, and the source key from the query
//   sourceKey, else the snip's own; without a source key that is not blank, the word book page
//   without its back button.
// - "/sentence-snips/transcript/:transcriptId": the id as integer or nothing; with nothing, the
// word
//   book page without its back button.

#include "core/router/route_definition.h"

namespace velmo {

PageRequest generateContentPage(const RouteState &state, const RouteExtraTypes &types);
PageRequest ocrImportPage(const RouteState &state, const RouteExtraTypes &types);
PageRequest sentenceSnipDetailPage(const RouteState &state, const RouteExtraTypes &types);
PageRequest sentenceSnipTranscriptPage(const RouteState &state, const RouteExtraTypes &types);

// The word book page without its back button, which routes show when their key is unusable.
PageRequest wordBookWithoutBackButton();

} // namespace velmo
