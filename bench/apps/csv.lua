-- CSV: records written as lines with quoted fields where needed, joined
-- into one text, then split into lines and fields again with patterns and
-- the numbers summed per column
local mod = math.mod or math.fmod
local find, sub, gsub, format = string.find, string.sub, string.gsub, string.format
local concat = table.concat
local getn = table.getn or rawlen
local insert = table.insert

local seed = 555
local function rand(n)
  seed = mod(seed * 16807, 2147483647)
  return mod(seed, n) + 1
end

local firstNames = {"Ann", "Bob", "Carla", "Dmitri", "Eve", "Farid", "Grace", "Hiro"}
local cities = {"Oslo", "Lyon, France", "New \"Old\" Town", "Kyoto", "Lima", "Perth"}

local function quote(field)
  if find(field, '[,"\n]') then
    return '"' .. gsub(field, '"', '""') .. '"'
  end
  return field
end

local function writeRecords(n)
  local lines = {}
  insert(lines, "id,name,city,score,balance")
  for i = 1, n do
    local fields = {
      tostring(i),
      firstNames[rand(getn(firstNames))] .. " " .. firstNames[rand(getn(firstNames))],
      cities[rand(getn(cities))],
      tostring(rand(1000)),
      format("%.2f", rand(100000) / 100 - 500),
    }
    for k = 1, getn(fields) do fields[k] = quote(fields[k]) end
    insert(lines, concat(fields, ","))
  end
  return concat(lines, "\n") .. "\n"
end

local function parseLine(line)
  local fields = {}
  local pos = 1
  local len = string.len(line)
  while pos <= len + 1 do
    if sub(line, pos, pos) == '"' then
      local parts = {}
      pos = pos + 1
      while true do
        local s, e = find(line, '"', pos, true)
        insert(parts, sub(line, pos, s - 1))
        if sub(line, e + 1, e + 1) == '"' then
          insert(parts, '"')
          pos = e + 2
        else
          pos = e + 1
          break
        end
      end
      insert(fields, concat(parts))
      pos = pos + 1 -- the comma
    else
      local s, e = find(line, ",", pos, true)
      if s == nil then
        insert(fields, sub(line, pos))
        break
      end
      insert(fields, sub(line, pos, s - 1))
      pos = e + 1
    end
  end
  return fields
end

local function parse(text)
  local rows = {}
  local pos = 1
  while true do
    local s, e, line = find(text, "([^\n]*)\n", pos)
    if s == nil then break end
    insert(rows, parseLine(line))
    pos = e + 1
  end
  return rows
end

local records, scoreSum, balance, quoted, cityLen = 0, 0, 0, 0, 0
for round = 1, 24 do
  local text = writeRecords(2500)
  local _, q = gsub(text, '"', '"')
  quoted = quoted + q
  local rows = parse(text)
  for i = 2, getn(rows) do
    local r = rows[i]
    records = records + 1
    scoreSum = scoreSum + tonumber(r[4])
    balance = balance + tonumber(r[5])
    cityLen = cityLen + string.len(r[3])
  end
end
print(format("records %d score %d balance %.2f quotes %d city %d", records, scoreSum, balance, quoted, cityLen))
