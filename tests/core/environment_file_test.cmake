# Where the environment file's values come from (cmake/VelmoEnvironment.cmake), checked in script
# mode under a build environment that holds ENV, as POSIX shells set it.
#   cmake -DVELMO_SOURCE_DIR=<source> -P environment_file_test.cmake
include("${VELMO_SOURCE_DIR}/cmake/VelmoEnvironment.cmake")

function(expect label actual expected)
    if(NOT actual STREQUAL expected)
        message(SEND_ERROR "${label}:\n  got      [${actual}]\n  expected [${expected}]")
    endif()
endfunction()

set(PROJECT_VERSION 3.4.5)
foreach(key IN LISTS VELMO_ENV_KEYS)
    unset(ENV{${key}})
    unset(ENV{VELMO_ENV_${key}})
endforeach()
set(header "# Generated at build time; edit the build settings, not this file.\n")

# The shell's ENV is not the environment's name.
set(ENV{ENV} "/home/dev/.shrc")
velmo_environment_file_text(text)
expect("ENV of the shell" "${text}" "${header}VERSION=3.4.5\n")

# VELMO_ENV_ENV of the build environment, then the cache variable, name it.
set(ENV{VELMO_ENV_ENV} "staging")
velmo_environment_file_text(text)
expect("VELMO_ENV_ENV of the build environment" "${text}" "${header}ENV=staging\nVERSION=3.4.5\n")
set(VELMO_ENV_ENV "production")
velmo_environment_file_text(text)
expect("VELMO_ENV_ENV cache variable" "${text}" "${header}ENV=production\nVERSION=3.4.5\n")
unset(VELMO_ENV_ENV)
unset(ENV{VELMO_ENV_ENV})

# The other keys still take the build environment's own names, after VELMO_ENV_<KEY>.
set(ENV{POSTHOG_HOST} "https://ingest.example")
set(ENV{VERSION} "1.2.6+1")
set(ENV{VELMO_ENV_ICP_URL} "https://icp.example")
velmo_environment_file_text(text)
expect("other keys" "${text}"
       "${header}VERSION=1.2.6+1\nICP_URL=https://icp.example\nPOSTHOG_HOST=https://ingest.example\n")

# The version resource's numbers.
velmo_version_resource_header("1.2.6+1" resource)
expect("version with a build number" "${resource}"
       "#define VELMO_VERSION_NUMBER 1,2,6,1\n#define VELMO_VERSION_TEXT \"1.2.6+1\"\n")
velmo_version_resource_header("1.0.0" resource)
expect("version without a build number" "${resource}"
       "#define VELMO_VERSION_NUMBER 1,0,0,0\n#define VELMO_VERSION_TEXT \"1.0.0\"\n")
