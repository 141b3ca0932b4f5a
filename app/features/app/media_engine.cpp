#include "features/app/media_engine.h"

#include <mpv/client.h>

#include <clocale>
#include <memory>
#include <stdexcept>
#include <string>

namespace velmo {

namespace {

struct MediaEngineEnd
{
    void operator()(mpv_handle *handle) const { mpv_terminate_destroy(handle); }
};

std::runtime_error mediaEngineError(const std::string &step, int status)
{
    return std::runtime_error("the media engine cannot start: " + step + " failed (" +
                              mpv_error_string(status) + ")");
}

} // namespace

void initializeMediaEngine()
{
    // The library parses numbers with the C locale and refuses to start under another one.
    std::setlocale(LC_NUMERIC, "C");
    const std::unique_ptr<mpv_handle, MediaEngineEnd> engine(mpv_create());
    if (!engine)
        throw std::runtime_error("the media engine cannot start: no instance could be created");
    for (const char *output : {"vo", "ao"}) {
        if (const int status = mpv_set_option_string(engine.get(), output, "null"); status < 0)
            throw mediaEngineError(std::string("setting ") + output, status);
    }
    if (const int status = mpv_initialize(engine.get()); status < 0)
        throw mediaEngineError("initialising", status);
}

} // namespace velmo
