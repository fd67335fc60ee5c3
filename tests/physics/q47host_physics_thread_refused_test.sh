#!/usr/bin/env bash
# A world steps inside q47graphics:run while memory is so full that the
# system refuses the physics thread its stack, run by q47host under a table
# of address-space limits: the script fills memory and keeps it, but for a
# megabyte given back. Standard error says once that the thread cannot
# start; the frames step the world, and a world destroyed and made again
# during the run, on their own thread. The host ends as usual. The frames'
# limit guards against a run that never steps only. Q47HOST.
source "$(dirname "$0")/../support/out_of_memory_runs.sh"
printf '%s\n' "v -0.5 -0.5 -0.5" "v 0.5 -0.5 -0.5" "v 0.5 0.5 -0.5" "v -0.5 0.5 -0.5" \
  "v -0.5 -0.5 0.5" "v 0.5 -0.5 0.5" "v 0.5 0.5 0.5" "v -0.5 0.5 0.5" \
  "f 1 4 3 2" "f 5 6 7 8" "f 1 2 6 5" "f 4 8 7 3" "f 1 5 8 4" "f 2 3 7 6" > box.obj

cat > refused.q47script <<'SCRIPT'
local box, frames, worlds = nil, 0, 0
local function world()
  q47physics:init(0, 0, 0.6, 0.5, 0, 0, 1000, false, 100, 0, false)
  q47physics:setBounds("-1000 -1000 -1000", "1000 1000 1000")
  box = q47world:createUnit()
  q47world:setEntityModelName(box, "box.obj")
  q47physics:setEntityMass(box, 1)
  q47world:addUnit(box)
  worlds = worlds + 1
end
local function fallen()
  return tonumber((string.gsub(q47world:getEntityPosition(box), "^%S+ (%S+) .*$", "%1"))) < -1
end
-- Once the box has fallen, the world goes and a new one is made; the run
-- ends when the new box has fallen too.
function OnTick()
  frames = frames + 1
  if frames > 5000 or worlds == 2 and fallen() then return q47graphics:stop() end
  if not fallen() then return end
  q47world:unload()
  q47physics:destroy()
  world()
end
function OnStateRun()
  q47graphics:init("NULL", 320, 240, false, 32, false, false, false, 100, false)
  q47events:subscribeTick("OnTick")
  world()
  local block = string.rep("x", 65536)
  local held, n = nil, 0
  pcall(function() while true do n = n + 1 held = {held, n .. block .. n} end end)
  for i = 1, 16 do held = held[1] end
  collectgarbage()
  q47graphics:run(0)
  print("both worlds stepped in the run", worlds == 2 and fallen())
  held = nil
  collectgarbage()
  q47world:unload()
  q47physics:destroy()
end
SCRIPT

said="[WARNING] The physics thread cannot be started: physics steps on the frame loop's thread until it can."
limits="100000 200000 400000"
for limit in $limits; do run "$limit" refused.q47script "$limit" & done
wait
for limit in $limits; do
  code=$(cat "code$limit")
  last=$(tail -n 1 "out$limit")
  count=$(grep -cxF "$said" "err$limit")
  if [ "$code" != 0 ] || [ "$last" != "both worlds stepped in the run	true" ] || [ "$count" != 1 ]; then
    echo "FAIL under $limit KiB: exit code $code, said $count times, last line: $last"
    grep -v '^-' "err$limit" | tail -n 3
    status=1
  fi
done
exit $status
