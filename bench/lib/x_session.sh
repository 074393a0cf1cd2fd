# A private X session for the window benchmarks: Xvfb on a display nobody holds, with openbox
# as its window manager so that windows take the focus as on a desktop, and helpers that
# time a program's steps by its CPU time. Source it with work set (a scratch folder that the
# caller removes); the servers are ended by their ids from stop_x_session.

x_session_xvfb=
x_session_wm=

# Starts the server and the window manager; sets display. Fails when no display is free.
start_x_session() {
    local n
    display=
    for n in $(shuf -i 100-199 -n 20); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
        x_session_xvfb=$!
        for _ in $(seq 50); do
            xwininfo -root -display ":$n" >/dev/null 2>&1 && { display=:$n; break; }
            kill -0 "$x_session_xvfb" 2>/dev/null || break
            sleep 0.1
        done
        [ -n "$display" ] && break
        kill "$x_session_xvfb" 2>/dev/null; wait "$x_session_xvfb" 2>/dev/null || true
        x_session_xvfb=
    done
    [ -n "$display" ] || return 1
    DISPLAY=$display openbox --sm-disable >"$work/openbox.log" 2>&1 &
    x_session_wm=$!
    mkfifo "$work/x-session-tick"
    exec {x_session_tick}<>"$work/x-session-tick"  # read -t on it waits without a process
    sleep 0.5
}

stop_x_session() {
    [ -n "$x_session_wm" ] && kill "$x_session_wm" 2>/dev/null && wait "$x_session_wm" 2>/dev/null
    [ -n "$x_session_xvfb" ] && kill "$x_session_xvfb" 2>/dev/null && wait "$x_session_xvfb" 2>/dev/null
    x_session_wm= x_session_xvfb=
    return 0
}

# The CPU time (utime + stime, in clock ticks) of process $1, or nothing once it is gone.
cpu_ticks() {
    local stat f
    read -r stat < "/proc/$1/stat" 2>/dev/null || return 0
    stat=${stat##*) }
    read -r -a f <<< "$stat"
    echo $((f[11] + f[12]))
}

# Waits until process $1 has used no CPU for $2 ms (polled every 10 ms), at most $3 s, from
# the CPU time $4 (when given) at the time $5; prints the time of its last rise in
# microseconds since the epoch, or - when it did not settle.
wait_idle() {
    local pid=$1 quiet=$(($2 * 1000)) limit=$(($3 * 1000000)) t0 now cpu last=${4:--1} changed
    t0=${5:-${EPOCHREALTIME/./}}
    changed=$t0
    while :; do
        now=${EPOCHREALTIME/./}
        cpu=$(cpu_ticks "$pid")
        [ -z "$cpu" ] && { echo -; return; }
        if [ "$cpu" != "$last" ]; then
            [ "$last" != -1 ] && changed=$now
            last=$cpu
        fi
        [ $((now - changed)) -ge "$quiet" ] && { echo "$changed"; return; }
        [ $((now - t0)) -ge "$limit" ] && { echo -; return; }
        read -r -t 0.01 -u "$x_session_tick" || true
    done
}
