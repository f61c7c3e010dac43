#!/usr/bin/env bash
# Builds the benchmarks (Release) in build/bench, runs them (medians of repetitions) and prints
# one table row per hot path: figure, baseline, ratio and goal. Extra arguments go to the
# benchmark binary. Exits 1 when a row misses its goal or did not run. With PELKO_BENCH_AUTOKEY=1
# the full auto-key evaluation (scripts/eval-autokey.sh) follows the table.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$top/build/bench"

# One row per line: label | benchmark | baseline benchmark, or - | goal [| repetitions, 5 unless
# given]. A figure or baseline is the benchmark's real time, or one of its counters when written
# name@counter.
# A goal is "ratio<=X" (figure / baseline), an absolute "<N unit" (ns, us, ms, s; a counter's
# own unit otherwise), both joined by a comma, or - for a figure shown beside the others.
rows='
Scroll step (Right at cell 9) at the end of 129,600 keys | BM_ScrollStepAtEnd | BM_ScrollStepAtFrameZero | ratio<=1.5,<100us
Its track part: window store and reload at the end | BM_WindowStepAtEnd | BM_WindowStepAtFrameZero | ratio<=1.5
SetKey building 100k keys in random order | BM_SetKeyBuild/100000 | BM_SetKeyBuild_Baseline/100000 | <50ms
Find of the last frame, 129,600 keys | BM_FindLast | BM_FindLast_Baseline | ratio<=2
LoadWave, 16-bit stereo, 100 MB (PELKO_BENCH_WAVE_MB), in turns with its baseline (ms) | BM_LoadWavePaired/iterations:6/manual_time@load_ms | BM_LoadWavePaired/iterations:6/manual_time@baseline_ms | ratio<=1.1 | 10
Peak RSS over idle + data, 300 MB clip (MB) | BM_PeakRss/iterations:3/real_time@extra_MB | - | <2MB
Full sheet drawing with waveform (RefreshSheet), against one hatch fill | BM_RefreshSheet | BM_RefreshSheet_Baseline | <0.6ms
The same while the window moves a frame each time | BM_RefreshSheetScrolling | BM_RefreshSheet_Baseline | <0.6ms
Preview drawing per tick, against one fill of the box | BM_PreviewTick | BM_PreviewTick_Baseline | <50us
The preview step of a play, only the pixels of the two outlines, against the step drawn whole | BM_PreviewStep | BM_PreviewStep_Whole | ratio<=1
Start-up to first paint, offscreen, against an empty Qt window | BM_StartupToFirstPaint/iterations:15/manual_time | BM_StartupToFirstPaint_Baseline/iterations:15/manual_time | ratio<=2.5
Sheet painted on screen at zoom 1, against a plain copy | BM_PaintSheet/1 | BM_PaintSheet_Baseline | -
Sheet painted on screen at zoom 3 | BM_PaintSheet/3 | BM_PaintSheet_Baseline | -
Converting a minute of 24-bit stereo, against reading and writing it | BM_ConvertRecording | BM_ConvertRecording_Baseline | -
Project read, 129,600 keys, against a plain read of the file | BM_ProjectRead | BM_ProjectRead_Baseline | ratio<=4 | 10
The same read in turns with the plain read, medians of each (ms) | BM_ProjectReadPaired/iterations:400/manual_time@read_ms | BM_ProjectReadPaired/iterations:400/manual_time@baseline_ms | ratio<=4 | 5
The same read with the key line scan for every CPU | BM_ProjectRead_PortableScan | BM_ProjectRead_Baseline | - | 10
The floor under both: the plain read and a count of its line feeds | BM_ProjectRead_LineFeedFloor | BM_ProjectRead_Baseline | - | 10
Project write, 129,600 keys, against a plain write, sync and rename | BM_ProjectWrite | BM_ProjectWrite_Baseline | ratio<=4 | 10
A frame change of a play shown on the window at once, against the same step not shown | BM_PlayStepShown | BM_PlayStepShown_Baseline | -
Playing with keys that blend, offscreen, 10 s (% of a core), against the sound alone | BM_PlaybackCpu/iterations:1@cpu_percent_of_a_core | BM_PlaybackCpu_Baseline/iterations:1@cpu_percent_of_a_core | <2 | 3
The floor under it: a bare 1 ms timer with an empty tick (% of a core) | BM_PlaybackCpu_TimerFloor/iterations:1@cpu_percent_of_a_core | - | - | 3
The floor under that: a plain 1 ms poll loop in C (% of a core) | BM_PlaybackCpu_PollFloor/iterations:1@cpu_percent_of_a_core | - | - | 3
Resampling 43 s of 22050 Hz speech to 16 kHz mono, against a plain copy of its samples | BM_Resample/22050 | BM_Resample_Baseline/22050 | <30ms | 3
The same against libsamplerate (its fastest converter) | BM_Resample/22050 | BM_Resample_Library/22050 | ratio<=0.3 | 3
The same speech as a 48 kHz stereo recording, against a plain copy of its samples | BM_Resample/48000 | BM_Resample_Baseline/48000 | <40ms | 3
The same against libsamplerate | BM_Resample/48000 | BM_Resample_Library/48000 | ratio<=0.3 | 3
As 44.1 kHz stereo, against libsamplerate | BM_Resample/44100 | BM_Resample_Library/44100 | ratio<=0.3 | 3
Auto-key of 43 s of speech (CPU s per second of audio), against resampling the same audio | BM_AutoKeyLong/process_time@cpu_per_audio_s | BM_AutoKeyLong_Baseline/process_time@cpu_per_audio_s | <0.02 | 3
Auto-key of ten minutes of speech: the longest wait between its progress reports (ms) | BM_AutoKeyTenMinutesProgress/iterations:1@longest_wait_ms | - | <1000 | 3
The same cancelled at five points: the longest from the work hearing it to its end (ms) | BM_AutoKeyTenMinutesCancel/iterations:1@cancel_ms | - | <500 | 3
Its best densities of a frame in one codebook (3 streams of 13, 128 each), against scoring each on its own | BM_AutoKeyDensities | BM_AutoKeyDensities_Baseline | ratio<=0.8 | 3
Its sums of a Gaussian for moving the means of a stream, against adding them row by row | BM_AutoKeyTransformSums | BM_AutoKeyTransformSums_Baseline | ratio<=0.8 | 3
Its posteriors of the phone edges over a 20 s chain in the widest band, against reading its emissions alone | BM_PhoneStartPosteriors | BM_PhoneStartPosteriors_Baseline | ratio<=16 | 3
'

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPELKO_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target pelko_bench lipsync_bench >/dev/null

out="$(mktemp /tmp/pelko-bench-XXXXXX.csv)"
trap 'rm -f "$out" "$out.part"' EXIT
# The benchmarks the table names, a row's figure and baseline side by side in one process, each
# benchmark family (name up to its first /) once. The CSV report refuses a run with a counter
# the first run of its process did not have: such a row runs a process per family instead, as
# memory figures would want anyway.
row_families() {
  printf '%s\n' "$rows" | awk -F'|' 'NF >= 4 { line = ""
    for (i = 2; i <= 3; ++i) { n = $i; gsub(/^ +| +$/, "", n)
      if (n == "-") continue
      sub(/@.*/, "", n); sub(/\/.*/, "", n)
      if (!(n in seen)) { seen[n] = 1; line = line " " n } }
    reps = NF >= 5 ? $5 + 0 : 5
    if (line != "") print reps line }'
}
run() {
  rm -f "$out.part"
  # The auto-key's benchmarks are a binary of their own, without Qt.
  local bench="$build/bench/pelko_bench"
  case "$1" in *BM_AutoKey* | *BM_PhoneStart* | *BM_Resample*) bench="$build/bench/lipsync_bench" ;; esac
  if QT_QPA_PLATFORM=offscreen "$bench" --benchmark_filter="$1" \
    --benchmark_repetitions="$2" --benchmark_report_aggregates_only=true \
    --benchmark_out="$out.part" --benchmark_out_format=csv "${@:3}" >/dev/null 2>&1; then
    cat "$out.part" >>"$out"
    return 0
  fi
  return 1
}
while read -r reps families; do
  filter=""
  for f in $families; do filter="$filter${filter:+|}^$f(/|\$)"; done
  run "$filter" "$reps" "$@" && continue
  for f in $families; do run "^$f(/|\$)" "$reps" "$@" || true; done
done < <(row_families)
rm -f "$out.part"

printf '%s\n' "$rows" | awk -F'|' -v csv="$out" '
function trim(s) { gsub(/^ +| +$/, "", s); return s }
function ns(v, unit) {
  if (unit == "ns") return v; if (unit == "us") return v * 1e3
  if (unit == "ms") return v * 1e6; if (unit == "s") return v * 1e9; return v }
function show(v, unit) { return sprintf("%.4g %s", v, unit) }
BEGIN {
  while ((getline line < csv) > 0) {
    if (line !~ /^name,|^"/) continue
    n = split(line, f, ",")
    for (i = 1; i <= n; ++i) gsub(/"/, "", f[i])
    if (f[1] == "name") { delete col; for (i = 1; i <= n; ++i) col[f[i]] = i; continue }
    if (f[1] !~ /_median$/) continue
    name = f[1]; sub(/_median$/, "", name)
    time[name] = f[col["real_time"]]; unit[name] = f[col["time_unit"]]
    for (c in col) value[name "@" c] = f[col[c]]
  }
  print "| path | figure | baseline | ratio | goal | |"
  print "|---|---|---|---|---|---|"
  missed = 0
}
NF >= 4 {
  label = trim($1); bench = trim($2); base = trim($3); goal = trim($4)
  if (index(bench, "@") > 0) {
    ok = (bench in value) && value[bench] != ""; fig = ok ? value[bench] + 0 : 0; fu = ""; fns = fig
    figtext = ok ? sprintf("%.4g", fig) : "did not run"
  } else {
    ok = bench in time; fig = time[bench] + 0; fu = unit[bench]; fns = ns(fig, fu)
    figtext = ok ? show(fig, fu) : "did not run"
  }
  basetext = "-"; ratio = ""; ratiotext = "-"; bns = -1
  if (base != "-") {
    if (index(base, "@") > 0) {
      if ((base in value) && value[base] != "") { bns = value[base] + 0; basetext = sprintf("%.4g", bns) } }
    else if (base in time) { bns = ns(time[base] + 0, unit[base]); basetext = show(time[base] + 0, unit[base]) }
    if (bns < 0) basetext = "did not run"
    else if (bns > 0 && ok) { ratio = fns / bns; ratiotext = sprintf("%.2fx", ratio) }
  }
  met = ok
  n = split(goal, g, ",")
  for (i = 1; i <= n; ++i) {
    part = trim(g[i])
    if (part ~ /^ratio<=/) { limit = substr(part, 8) + 0; if (ratio == "" || ratio > limit) met = 0 }
    else if (part ~ /^</) {
      num = substr(part, 2) + 0; u = substr(part, 2); sub(/^[0-9.]+/, "", u)
      limit = (u == "ns" || u == "us" || u == "ms" || u == "s") ? ns(num, u) : num
      if (!(fns < limit)) met = 0
    }
  }
  if (!met) missed = 1
  status = met ? (goal == "-" ? "-" : "ok") : "MISSED"
  printf "| %s | %s | %s | %s | %s | %s |\n", label, figtext, basetext, ratiotext, goal, status
}
END { exit missed }' || status=$?
if [ "${PELKO_BENCH_AUTOKEY:-0}" = 1 ]; then
  bash "$top/scripts/eval-autokey.sh"
fi
exit "${status:-0}"
