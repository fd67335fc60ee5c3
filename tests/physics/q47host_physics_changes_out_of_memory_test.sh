#!/usr/bin/env bash
# What changes a physics world with joints, tried once memory has run out,
# run by q47host under a table of address-space limits from the main state,
# a script thread and a listener that a script thread's publication runs in
# the main state: a joint made, a body rebuilt under its joints (a new
# scale), a ray cast, a body made not collidable, a joint destroyed, an
# entity with joints deleted, the world unloaded and physics destroyed. Each
# case builds its world with memory to spare, fills memory with pieces of
# 16 KB and then small tables, and tries the change in a pcall, giving back
# one piece after each "not enough memory" until it is made; the change is
# then whole (the joints it keeps are there, those it takes are gone) and
# the world steps on. The host never dies. (A step that finds no memory
# ends the host, by design: steps, and the loads and inits that step, are
# not tried here.) The limits are low ones: each case fills all the memory
# the limit leaves, so a run's time grows with it, and it is under them
# that a script thread's and a listener's rescale meet the refusal inside
# the rebuild (at 150,000 KiB in some runs only, at 250,000 in none).
# Q47HOST.
source "$(dirname "$0")/../support/out_of_memory_runs.sh"
printf '%s\n' "v -0.5 -0.5 -0.5" "v 0.5 -0.5 -0.5" "v 0.5 0.5 -0.5" "v -0.5 0.5 -0.5" \
  "v -0.5 -0.5 0.5" "v 0.5 -0.5 0.5" "v 0.5 0.5 0.5" "v -0.5 0.5 0.5" \
  "f 1 4 3 2" "f 5 6 7 8" "f 1 2 6 5" "f 4 8 7 3" "f 1 5 8 4" "f 2 3 7 6" > box.obj

cat > changes.q47script <<'SCRIPT'
local function unit(position, mass)
  local id = q47world:createUnit()
  q47world:setEntityModelName(id, "box.obj")
  q47world:setEntityPosition(id, position)
  q47physics:setEntityMass(id, mass)
  q47world:addUnit(id)
  return id
end

-- A post, a door hinged to it and a box on a ball and socket, asleep.
local function build()
  q47world:unload()
  if not q47physics:isInitialised() then q47physics:init(0, 0, 0.6, 0.5, 0, 0, 1000, false, 100, 0, false) end
  q47physics:setBounds("-50 -50 -50", "50 50 50")
  post = unit("0 0 0", 1000)
  door = unit("2 0 0", 1)
  box = unit("4 0 0", 1)
  q47physics:createJointHingeLimited("hinge", post, door, "1 0 0", "0 1 0", -45, 30)
  q47physics:createJointBallAndSocket("ball", door, box, "3 0 0")
  q47physics:update(10)
  q47physics:deactivateEntity(door)
  q47physics:deactivateEntity(box)
end

-- Tries the change until it is made, giving back a piece of memory after
-- each "not enough memory"; any other error is answered.
local function fillAndTry(change)
  local block = string.rep("x", 16000)
  local pieces, n, crumbs = nil, 0, nil
  local made, other = false, nil
  local try = function()
    while not made and other == nil and pieces ~= nil do
      local ok, message = pcall(change)
      if ok then
        made = true
      elseif message == "not enough memory" then
        pieces = pieces[1]
        collectgarbage()
      else
        other = message
      end
    end
  end
  pcall(function() while true do n = n + 1 pieces = {pieces, n .. block .. n} end end)
  pcall(function() while true do crumbs = {crumbs} end end)
  while not made and other == nil and pieces ~= nil do pcall(try) end
  pieces, crumbs = nil, nil
  pcall(collectgarbage)
  return other or (made and "made" or "never made")
end

local function joints() return q47physics:jointExists("hinge"), q47physics:jointExists("ball") end

-- name | the change | whether the world is whole afterwards
local changes = {
  {"joint", function() assert(q47physics:createJointHinge("third", post, box, "2 1 0", "0 0 1")) end,
   function() return q47physics:getNumberOfJoints() == 3 end},
  {"rescale", function() q47world:setEntityScale(door, "2 2 2") end,
   function() local h, b = joints() return h and b and q47physics:isEntityInitialised(door) end},
  {"ray", function() assert(q47physics:rayCast("2 10 0", "2 -10 0")) end, function() return true end},
  {"collidable", function() q47physics:setEntityCollidable(door, false) end,
   function() return not q47physics:isEntityCollidable(door) end},
  {"destroyJoint", function() assert(q47physics:destroyJoint("ball")) end,
   function() local h, b = joints() return h and not b end},
  {"delete", function() q47world:deleteEntity(door) end,
   function() return q47physics:getNumberOfJoints() == 0 and not q47world:entityExists(door) end},
  {"unload", function() q47world:unload() end, function() return q47physics:getNumberOfJoints() == 0 end},
  {"destroy", function() q47physics:destroy() end, function() return not q47physics:isInitialised() end},
}

function TryAll()
  for _, case in ipairs(changes) do
    build()
    local result = fillAndTry(case[2])
    local whole = case[3]()
    if q47physics:isInitialised() then q47physics:update(10) end
    print(case[1], result, whole and "whole" or "not whole")
  end
  q47world:unload()
  q47physics:destroy()
end
SCRIPT

cat > main_state.q47script <<'SCRIPT'
dofile("changes.q47script")
function OnStateRun() TryAll() end
SCRIPT
cat > changer.q47script <<'SCRIPT'
dofile("changes.q47script")
function OnThreadRun()
  TryAll()
  return false
end
SCRIPT
cat > script_thread.q47script <<'SCRIPT'
function OnStateRun()
  q47app:createThread("changer", "changer.q47script", 0, nil, "")
  while q47app:threadExists("changer") do q47app:sleep(1) end
end
SCRIPT
printf 'function OnThreadRun()\n  q47events:publishUserEvent("change", 0)\n  return false\nend\n' > publisher.q47script
cat > listener.q47script <<'SCRIPT'
dofile("changes.q47script")
function OnChange() TryAll() end
function OnStateRun()
  q47events:subscribeUserEvent("change", "OnChange")
  q47app:createThread("publisher", "publisher.q47script", 0, nil, "")
  while q47app:threadExists("publisher") do q47app:sleep(1) end
end
SCRIPT

expected=""
for change in joint rescale ray collidable destroyJoint delete unload destroy; do
  expected+=$(printf '%s\tmade\twhole' "$change")$'\n'
done
expected=${expected%$'\n'}
scripts=(main_state script_thread listener)
for limit in 80000 100000; do
  for script in "${scripts[@]}"; do run "-$script" "$script.q47script" "$limit" & done
  wait
  for script in "${scripts[@]}"; do
    code=$(cat "code-$script")
    if [ "$code" != 0 ] || [ "$(cat "out-$script")" != "$expected" ]; then
      echo "FAIL $script under $limit KiB: exit code $code, printed: $(tr '\n' '/' <"out-$script")"
      grep -v '^-' "err-$script" | tail -n 3
      status=1
    fi
  done
done
exit $status
