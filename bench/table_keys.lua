-- tables with string keys and mixed keys: records read and written by
-- field name, dictionaries built and walked, keys made at run time, and
-- tables holding both array items and named fields
local mod = math.mod or math.fmod
local getn = table.getn or rawlen

local names = {}
for i = 1, 200 do names[i] = "field" .. i end

local total = 0
for r = 1, 800 do
  -- a dictionary keyed by strings made at run time
  local dict = {}
  for i = 1, 200 do dict[names[i]] = i end
  for k = 1, 10 do
    for i = 1, 200 do
      local key = names[i]
      dict[key] = dict[key] + k
    end
  end
  for key, v in pairs(dict) do total = total + v end
  -- mixed tables: an array part and fields side by side
  local mixed = {kind = "mixed", count = 0}
  for i = 1, 300 do
    mixed[i] = i
    mixed.count = mixed.count + 1
    mixed["k" .. mod(i, 50)] = i
  end
  for i = 1, getn(mixed) do total = total + mixed[i] end
  total = total + mixed.count + mixed.k7
  -- records with constant field names
  local rec = {x = 1, y = 2, z = 3, name = "p", hp = 100, speed = 5}
  for i = 1, 2000 do
    rec.x = rec.x + rec.speed
    rec.y = rec.y + rec.x - rec.z
    if rec.hp > 0 then rec.hp = rec.hp - 1 else rec.hp = 100 end
  end
  total = total + rec.hp + mod(rec.y, 1000)
  -- numbers, booleans and tables as keys
  local any = {}
  local keys = {}
  for i = 1, 100 do keys[i] = {} end
  for i = 1, 100 do
    any[keys[i]] = i
    any[i + 0.5] = i
    any[true] = i
  end
  for i = 1, 100 do total = total + any[keys[i]] + any[i + 0.5] end
  total = total + any[true]
end
print(total)
