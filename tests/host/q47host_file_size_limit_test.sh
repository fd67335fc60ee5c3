#!/usr/bin/env bash
# Saves larger than the file-size limit (ulimit -f): every kind of save
# answers false (or raises its error, for a key map and a zlib file), leaves
# the old file as it was and nothing beside it, and the host runs on, where
# the limit's signal ended it and left the file beside. The script dumps
# (LuaDumpBinary, LuaDumpGlobals) too, which wrote in place: a dump that
# failed left a file cut short. Q47HOST Q47IO_PLUGIN_DIR.
set -u
host=$1
plugins=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
# Made before the limit holds: a zlib file's and a copy's source, larger
# than the limit, that does not compress.
head -c 300000 /dev/urandom > big.bin
# A script whose compiled chunk is larger than the limit.
{ printf 'Big = "'; head -c 200000 /dev/zero | tr '\0' x; printf '"\n'; } > big.q47script

cat > saves.q47script <<'SCRIPT'
q47app:addSearchPath(os.getenv("Q47IO_PLUGIN_DIR"), false, 0)
q47app:loadExtension("q47io")
q47graphics:init("NULL", 64, 64, false, 32, false, false, false, 100, false)
local long = string.rep("x", 4000)

local function contents(name)
  local file = io.open(name, "rb")
  if file == nil then return nil end
  local text = file:read("*a")
  file:close()
  return text
end

-- A key map or a zlib file that cannot be written raises its error: the
-- answer is then false.
local save, name, large, answer

function Save()
  answer = save(name, large)
end

function Save_OnError(message)
  answer = false
  return true
end

local function saved(how, file, big)
  save, name, large, answer = how, file, big, nil
  q47app:callScript("Save")
  return answer
end

-- Each kind: a save of a small record (large false) or of one of some
-- 160,000 bytes (large true), answering what the save answered.
local kinds = {
  {"options", function(name, large)
     q47app:clearOptions()
     for i = 1, large and 40 or 1 do q47app:setOption("s", "k" .. i, long) end
     return q47app:saveOptions(name, "TEXT")
   end},
  {"translations", function(name, large)
     q47app:clearTranslations()
     for i = 1, large and 40 or 1 do q47app:setTranslation("s", "k" .. i, long) end
     return q47app:saveTranslations(name, "TEXT")
   end},
  {"key map", function(name, large)
     q47key:clear()
     for i = 1, large and 40 or 1 do q47key:addActionKeyCode("a" .. i, long, 65, false, false) end
     return q47key:saveCodes(name, "TEXT") == 1
   end},
  {"GUI file", function(name, large)
     q47graphics:removeChildren(0)
     for i = 1, large and 40 or 1 do q47graphics:createButton(i, long, "0 0 0.5 0.5") end
     return q47graphics:saveGui(name, "TEXT")
   end},
  {"world", function(name, large)
     q47world:unload()
     for i = 1, large and 40 or 1 do q47world:setData("k" .. i, long) end
     return q47world:save(".", "w", name, "TEXT")
   end},
  {"entity", function(name, large)
     q47world:unload()
     local unit = q47world:createUnit()
     q47world:addUnit(unit)
     for i = 1, large and 40 or 1 do q47world:setEntityData(unit, "k" .. i, long) end
     return q47world:saveEntity(unit, name, "TEXT")
   end},
  {"scenario", function(name, large)
     q47scenario:unload()
     for i = 1, large and 40 or 1 do q47scenario:setData("k" .. i, long) end
     return q47scenario:save(".", "s", name, "TEXT")
   end},
  {"zlib file", function(name, large)
     return q47crypto:compressFileZLIB(large and "big.bin" or "saves.q47script", name)
   end},
  {"copy", function(name, large)
     return q47io:copyFile(large and "big.bin" or "saves.q47script", name, false)
   end},
  {"compiled chunk", function(name, large)
     return LuaDumpBinary(large and "big.q47script" or "saves.q47script", name)
   end},
  -- Answers nothing.
  {"dump of the globals", function(name, large)
     Big = large and string.rep("x", 200000) or nil
     LuaDumpGlobals(name)
     Big = nil
   end},
}

function OnStateRun()
  os.execute("mkdir -p w s")
  for _, kind in ipairs(kinds) do
    local label = kind[1]
    local file = string.gsub(label, " ", "_") .. ".dat"
    local path = (label == "world" and "w/" or label == "scenario" and "s/" or "") .. file
    local small = saved(kind[2], file, false)
    local old = contents(path)
    local big = saved(kind[2], file, true)
    print(label, "small " .. tostring(small), "large " .. tostring(big),
          "old file kept " .. tostring(old ~= nil and contents(path) == old),
          "beside " .. tostring(contents(path .. ".saving") ~= nil))
  end
  print("still running")
end
SCRIPT

expected='options	small true	large false	old file kept true	beside false
translations	small true	large false	old file kept true	beside false
key map	small true	large false	old file kept true	beside false
GUI file	small true	large false	old file kept true	beside false
world	small true	large false	old file kept true	beside false
entity	small true	large false	old file kept true	beside false
scenario	small true	large false	old file kept true	beside false
zlib file	small true	large false	old file kept true	beside false
copy	small true	large false	old file kept true	beside false
compiled chunk	small true	large false	old file kept true	beside false
dump of the globals	small nil	large nil	old file kept true	beside false
still running'

status=0
(ulimit -f 100 && Q47IO_PLUGIN_DIR=$plugins exec "$host" saves.q47script) > out.txt 2> err.txt
code=$?
# Only what the script printed: the banner and messages go to standard error.
got=$(cat out.txt)
if [ "$code" != 0 ] || [ "$got" != "$expected" ]; then
  echo "exit code $code; got:"
  echo "$got"
  echo "expected:"
  echo "$expected"
  echo "standard error:"
  cat err.txt
  status=1
fi
exit $status
