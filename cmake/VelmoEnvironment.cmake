# The environment file that ships in the asset folder (data/.env) and the version the Windows
# version resource shows, both from the build settings.
#
# Run as a script, it writes the version resource's header:
#   cmake -DPROJECT_VERSION=<x.y.z> -DVELMO_VERSION_HEADER=<path> -P VelmoEnvironment.cmake

# The keys the environment file can hold.
set(VELMO_ENV_KEYS ENV VERSION ALI_CDN_URL ICP_URL USER_AGREEMENT_URL USER_PRIVACY_URL OFFICIAL_WEBSITE_URL
    USER_MEDIA_SHARE_URL PLATFORM_SUPPORT_IMAGE_URL GOOGLE_SIGN_IN_SERVER_CLIENT_ID GOOGLE_SIGNIN_DESKTOP_CLIENT_ID
    GOOGLE_SIGNIN_DESKTOP_CLIENT_SECRET POSTHOG_HOST POSTHOG_API_KEY SENTRY_DSN)

# velmo_environment_value(<key> <out-var>): the value of <key> in the environment file: the cache
# variable VELMO_ENV_<key>, else the build environment's VELMO_ENV_<key>, else the build
# environment's <key> itself; VERSION falls back to the project's version. The key ENV never
# comes from the build environment's ENV, which POSIX shells set to their start-up file. Leaves
# <out-var> unset for a key without a value, so the application's own default applies.
function(velmo_environment_value key out)
    if(DEFINED VELMO_ENV_${key})
        set(${out} "${VELMO_ENV_${key}}" PARENT_SCOPE)
    elseif(DEFINED ENV{VELMO_ENV_${key}})
        set(${out} "$ENV{VELMO_ENV_${key}}" PARENT_SCOPE)
    elseif(NOT key STREQUAL "ENV" AND DEFINED ENV{${key}})
        set(${out} "$ENV{${key}}" PARENT_SCOPE)
    elseif(key STREQUAL "VERSION")
        set(${out} "${PROJECT_VERSION}" PARENT_SCOPE)
    else()
        unset(${out} PARENT_SCOPE)
    endif()
endfunction()

# velmo_environment_file_text(<out-var>): the environment file, one "KEY=value" line for each key
# with a value.
function(velmo_environment_file_text out)
    set(text "# Generated at build time; edit the build settings, not this file.\n")
    foreach(key IN LISTS VELMO_ENV_KEYS)
        velmo_environment_value(${key} value)
        if(DEFINED value)
            string(APPEND text "${key}=${value}\n")
        endif()
    endforeach()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# velmo_version_resource_header(<version> <out-var>): the header of the version resource for the
# version text <version> ("1.2.6+1"): the text itself and its four numbers (1,2,6,1; a version
# without a build number has 0 there).
function(velmo_version_resource_header version out)
    if(NOT version MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)(\\+([0-9]+))?")
        message(FATAL_ERROR "The version \"${version}\" does not begin with major.minor.patch numbers.")
    endif()
    set(build 0)
    if(NOT "${CMAKE_MATCH_5}" STREQUAL "")
        set(build "${CMAKE_MATCH_5}")
    endif()
    set(numbers "${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}" "${CMAKE_MATCH_3}" "${build}")
    foreach(number IN LISTS numbers)
        if(number GREATER 65535)
            message(FATAL_ERROR "The version \"${version}\" has a number above 65535.")
        endif()
    endforeach()
    list(JOIN numbers "," joined)
    string(REPLACE "\"" "\\\"" quoted "${version}")
    set(${out} "#define VELMO_VERSION_NUMBER ${joined}\n#define VELMO_VERSION_TEXT \"${quoted}\"\n" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    if(NOT DEFINED VELMO_VERSION_HEADER)
        message(FATAL_ERROR "Give the header's path as VELMO_VERSION_HEADER.")
    endif()
    velmo_environment_value(VERSION version)
    velmo_version_resource_header("${version}" header)
    file(WRITE "${VELMO_VERSION_HEADER}" "${header}")
endif()
