# shellcheck shell=bash
# shellcheck disable=SC2034 # globals the scenarios read
# A sound server of the test's own: PulseAudio on the test's private runtime folder, with a
# null sink, which plays nothing, as its only output. What the game plays reaches the sink's
# monitor, which the test records; the recording is cut into the stretches where something
# is heard, with sox.

SOUND_SINK=morvane_e2e
SOUND_RATE=44100
SOUND_SERVER_PID=""
SOUND_RECORDER_PID=""

# pulse COMMAND...: runs it with the test's server as its own; as a background job its pid
# is the command's, so that stopping the job stops the command.
pulse() {
    exec env XDG_RUNTIME_DIR="$E2E_WORK/runtime" HOME="$E2E_WORK/home" "$@"
}

sound_server_ready() {
    (pulse pactl info >/dev/null 2>&1)
}

# start_sound_server: PulseAudio with the null sink as its default output; the game, started
# with E2E_SOUND_DRIVERS=pulse, finds it in the runtime folder they share.
start_sound_server() {
    step "start a sound server with a null sink"
    for tool in pulseaudio pactl parec sox; do
        command -v "$tool" >/dev/null || fail "$tool is not installed (./dev installs it)"
    done
    mkdir -p "$E2E_WORK/home"
    cat >"$E2E_WORK/pulse.pa" <<PA
load-module module-null-sink sink_name=$SOUND_SINK rate=$SOUND_RATE
load-module module-native-protocol-unix
set-default-sink $SOUND_SINK
PA
    (pulse pulseaudio -n -F "$E2E_WORK/pulse.pa" --daemonize=no --exit-idle-time=-1 \
        --use-pid-file=no --log-target=file:"$E2E_WORK/pulse.log") &
    SOUND_SERVER_PID=$!
    E2E_SERVER_PIDS+=("$SOUND_SERVER_PID")
    wait_for 10 "the sound server to answer" sound_server_ready
    E2E_SOUND_DRIVERS=pulse
}

# stop_sound_server: the server goes away, as when it crashes or restarts.
stop_sound_server() {
    step "stop the sound server"
    stop_process "$SOUND_SERVER_PID"
    SOUND_SERVER_PID=""
}

recording_grows() {
    [ -s "$SOUND_RECORDING" ]
}

# start_recording NAME: records the sink's monitor, mono, into $E2E_WORK/NAME.raw (set as
# SOUND_RECORDING) once the recorder delivers.
start_recording() {
    SOUND_RECORDING="$E2E_WORK/$1.raw"
    (pulse parec --device="$SOUND_SINK.monitor" --raw --format=s16le --rate=$SOUND_RATE \
        --channels=1 --latency-msec=10 >"$SOUND_RECORDING") &
    SOUND_RECORDER_PID=$!
    E2E_SERVER_PIDS+=("$SOUND_RECORDER_PID")
    wait_for 5 "the recorder to deliver" recording_grows
}

stop_recording() {
    stop_process "$SOUND_RECORDER_PID"
    SOUND_RECORDER_PID=""
}

# heard_stretches: the stretches of the recording in which something is heard (a sample
# above -30 dBFS, gaps under 20 ms inside a stretch), one a line: start and length in ms.
heard_stretches() {
    sox -t raw -r $SOUND_RATE -e signed -b 16 -c 1 "$SOUND_RECORDING" -t dat - 2>/dev/null |
        awk -v rate=$SOUND_RATE '
            /^;/ { next }
            {
                n++
                if ($2 > 0.0316 || $2 < -0.0316) {
                    if (on && n - last > rate * 0.02) { print int(start * 1000 / rate), int((last - start) * 1000 / rate); on = 0 }
                    if (!on) { on = 1; start = n }
                    last = n
                }
            }
            END { if (on) print int(start * 1000 / rate), int((last - start) * 1000 / rate) }'
}

# mixer_lists NAME: the sound server lists a client of that application name, as a mixer does.
mixer_lists() {
    (pulse pactl list clients 2>/dev/null) | grep -q "application.name = \"$1\""
}
