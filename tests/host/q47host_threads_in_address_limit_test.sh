#!/usr/bin/env bash
# Script threads made one after another under an address-space limit that
# holds the host and one thread at a time: each thread's stack and script
# state are free for the next once it has ended, and a collection the script
# asks for after it filled memory in a pcall leaves room for the next thread
# at once, at every limit where a thread starts without the fill: the pool
# keeps no empty chunk then, the small blocks of the fill's last moments,
# which the C heap took, leave its end free, and that end goes back. The
# limits are set above the address space the host holds as it starts
# (measured first), with room for one thread's stack (8 MB) and state and
# little more, the least a thread needs (about 10,400 KiB) and up. Q47HOST.
source "$(dirname "$0")/../support/out_of_memory_runs.sh"

printf 'function OnThreadRun()\n  q47events:publishUserEvent("ran", 0)\n  return false\nend\n' > ran.q47script
cat > started.q47script <<'SCRIPT'
function OnStateRun()
  local status = io.open("/proc/self/status")
  local _, _, size = string.find(status:read("*a"), "VmSize:%s*(%d+)")
  status:close()
  print(size)
end
SCRIPT
# MakeThreads(n, ended): n threads made one after another, each once
# `ended` (threadExists by default) answers false for the one before; prints
# how many were made and ran. A thread that threadRunning answers as not
# running holds nothing the next one needs: the next is made at once.
cat > threads.q47script <<'SCRIPT'
ran = 0
function OnRan() ran = ran + 1 end
function MakeThreads(n, ended)
  ended = ended or q47app.threadExists
  q47events:subscribeUserEvent("ran", "OnRan")
  local made = 0
  for i = 1, n do
    if pcall(q47app.createThread, q47app, "t" .. i, "ran.q47script", 0, nil, "") then made = made + 1 end
    while ended(q47app, "t" .. i) do q47app:sleep(1) end
  end
  while q47app:threadExists("t" .. n) do q47app:sleep(1) end
  print(made .. " of " .. n .. " made, " .. ran .. " ran")
end
SCRIPT
printf 'dofile("threads.q47script")\nfunction OnStateRun() MakeThreads(6) end\n' > one_after_another.q47script
printf 'dofile("threads.q47script")\nfunction OnStateRun() MakeThreads(40, q47app.threadRunning) end\n' \
  > once_not_running.q47script
cat > after_a_fill.q47script <<'SCRIPT'
dofile("threads.q47script")
function OnStateRun()
  local head, n = nil, 0
  pcall(function() while true do n = n + 1 head = {head, string.rep("x", math.mod(n, 1000)) .. n} end end)
  head = nil
  collectgarbage()
  MakeThreads(2)
end
SCRIPT

"$host" started.q47script >out 2>err
base=$(tail -n 1 out)
if ! [[ "$base" =~ ^[0-9]+$ ]]; then
  echo "FAIL the host's own size: $(tail -n 3 out err)"
  exit 1
fi

# script | KiB above the host's size at its start | its last line of output
cases=()
for room in $(seq 11000 500 19000); do
  cases+=("one_after_another.q47script|$room|6 of 6 made, 6 ran" "after_a_fill.q47script|$room|2 of 2 made, 2 ran"
          "once_not_running.q47script|$room|40 of 40 made, 40 ran")
done
cases+=("after_a_fill.q47script|24000|2 of 2 made, 2 ran")
for i in "${!cases[@]}"; do
  IFS='|' read -r script room expected <<<"${cases[$i]}"
  run "$i" "$script" $((base + room)) &
done
wait
for i in "${!cases[@]}"; do
  IFS='|' read -r script room expected <<<"${cases[$i]}"
  expect_run "$i" "$expected" "$script under $((base + room)) KiB ($room above the host's $base)"
done
exit $status
