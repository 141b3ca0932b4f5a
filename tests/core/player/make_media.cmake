# Makes the media files the player tests open, with the ffmpeg program, into MEDIA_DIR:
#   tone.opus        10 s of a 440 Hz sine as Opus
#   clip.mp4         10 s of the test pattern at 320 x 240 with a sine, H.264 and AAC
#   short.mp4        the same for 1 s
#   audio_only.mp4   10 s of a sine as AAC in an MP4 file, no video track
#   garbage.mp4      random bytes (raw white noise)
#   Übung 音声.mp4   short.mp4 under a name beyond ASCII
find_program(FFMPEG ffmpeg REQUIRED)
file(MAKE_DIRECTORY "${MEDIA_DIR}")
set(common -hide_banner -loglevel error -y)

function(make_media name)
    if(NOT EXISTS "${MEDIA_DIR}/${name}")
        execute_process(COMMAND "${FFMPEG}" ${common} ${ARGN} "${MEDIA_DIR}/${name}"
                        RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "ffmpeg could not make ${name}")
        endif()
    endif()
endfunction()

make_media(tone.opus -f lavfi -i sine=frequency=440:duration=10 -c:a libopus -b:a 32k)
make_media(clip.mp4 -f lavfi -i testsrc2=size=320x240:rate=25:duration=10
           -f lavfi -i sine=frequency=330:duration=10
           -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -b:a 64k -shortest)
make_media(short.mp4 -f lavfi -i testsrc2=size=320x240:rate=25:duration=1
           -f lavfi -i sine=frequency=330:duration=1
           -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -b:a 64k -shortest)
make_media(audio_only.mp4 -f lavfi -i sine=frequency=550:duration=10 -c:a aac -b:a 64k)
# White noise as raw samples: no container, random to a demuxer, the same every run.
make_media(garbage.mp4 -f lavfi -i anoisesrc=d=0.05:c=white:seed=7 -f s16le)
file(COPY_FILE "${MEDIA_DIR}/short.mp4" "${MEDIA_DIR}/Übung 音声.mp4" ONLY_IF_DIFFERENT)
