#pragma once

// The transcript overview's place among the repositories; it holds nothing and offers no
// operation yet. It is made from the client like every other repository.

namespace velmo {

class ApiClient;

class TranscriptOverviewRepository
{
public:
    explicit TranscriptOverviewRepository(ApiClient &) {}
};

} // namespace velmo
