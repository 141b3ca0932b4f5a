#pragma once

// The server could not settle the outcome of a speech evaluation, or found no valid speech in
// the recording. The attempt counts as uncertain, not as failed. Carries no data and no message.

#include <exception>

namespace velmo {

class SpeechEvaluationUncertainException : public std::exception
{
public:
    const char *what() const noexcept override { return ""; }
};

} // namespace velmo
