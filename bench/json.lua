-- a JSON parser: character scanning with string.byte and string.sub,
-- string.find with patterns, building nested tables, numbers and escapes
local byte, sub, find, char = string.byte, string.sub, string.find, string.char
local concat = table.concat
local getn = table.getn or rawlen

local Parser = {}
Parser.__index = Parser

local function newParser(text) return setmetatable({text = text, pos = 1}, Parser) end

function Parser:skip()
  local _, e = find(self.text, "^[ \n\r\t]*", self.pos)
  self.pos = e + 1
end

function Parser:fail(what)
  error("json: " .. what .. " at " .. self.pos)
end

function Parser:string()
  local text = self.text
  local pos = self.pos + 1
  local parts, n = nil, 0
  local start = pos
  while true do
    local c = byte(text, pos)
    if c == 34 then break end
    if not c then self:fail("unterminated string") end
    if c == 92 then
      parts = parts or {}
      n = n + 1; parts[n] = sub(text, start, pos - 1)
      local e = byte(text, pos + 1)
      if e == 110 then n = n + 1; parts[n] = "\n"
      elseif e == 116 then n = n + 1; parts[n] = "\t"
      elseif e == 117 then
        local code = tonumber(sub(text, pos + 2, pos + 5), 16)
        n = n + 1; parts[n] = char(math.mod and math.mod(code, 128) or math.fmod(code, 128))
        pos = pos + 4
      else n = n + 1; parts[n] = char(e) end
      pos = pos + 2
      start = pos
    else
      pos = pos + 1
    end
  end
  self.pos = pos + 1
  if parts then
    n = n + 1; parts[n] = sub(text, start, pos - 1)
    return concat(parts)
  end
  return sub(text, start, pos - 1)
end

function Parser:number()
  local s, e = find(self.text, "^-?%d+%.?%d*[eE]?[-+]?%d*", self.pos)
  if not s then self:fail("bad number") end
  self.pos = e + 1
  return tonumber(sub(self.text, s, e))
end

function Parser:value()
  self:skip()
  local c = byte(self.text, self.pos)
  if c == 123 then
    self.pos = self.pos + 1
    local obj = {}
    self:skip()
    if byte(self.text, self.pos) == 125 then self.pos = self.pos + 1; return obj end
    while true do
      self:skip()
      local k = self:string()
      self:skip()
      if byte(self.text, self.pos) ~= 58 then self:fail("expected ':'") end
      self.pos = self.pos + 1
      obj[k] = self:value()
      self:skip()
      local d = byte(self.text, self.pos)
      self.pos = self.pos + 1
      if d == 125 then return obj end
      if d ~= 44 then self:fail("expected ',' or '}'") end
    end
  elseif c == 91 then
    self.pos = self.pos + 1
    local arr, n = {}, 0
    self:skip()
    if byte(self.text, self.pos) == 93 then self.pos = self.pos + 1; return arr end
    while true do
      n = n + 1
      arr[n] = self:value()
      self:skip()
      local d = byte(self.text, self.pos)
      self.pos = self.pos + 1
      if d == 93 then return arr end
      if d ~= 44 then self:fail("expected ',' or ']'") end
    end
  elseif c == 34 then
    return self:string()
  elseif c == 116 then self.pos = self.pos + 4; return true
  elseif c == 102 then self.pos = self.pos + 5; return false
  elseif c == 110 then self.pos = self.pos + 4; return nil
  end
  return self:number()
end

-- a document made here: an array of records with nested objects and arrays
local function makeDocument(n)
  local out = {}
  local k = 0
  local function put(s) k = k + 1; out[k] = s end
  put("[")
  for i = 1, n do
    if i > 1 then put(",\n ") end
    local active = "false"
    if (math.mod or math.fmod)(i, 2) == 0 then active = "true" end
    put('{"id": ' .. i .. ', "name": "item\\t' .. i .. '", "active": ' .. active)
    put(', "price": ' .. i .. '.25, "tags": ["a", "b\\n", "c\\u0041"], "pos": {"x": ' .. i .. ', "y": -' .. i .. ', "z": 1e2}')
    put(', "ok": true, "none": null, "flag": false}')
  end
  put("]")
  return concat(out)
end

local doc = makeDocument(2000)
local count, sum, chars = 0, 0, 0
for r = 1, 6 do
  local data = newParser(doc):value()
  for i = 1, getn(data) do
    local rec = data[i]
    count = count + 1
    sum = sum + rec.id + rec.pos.x + rec.pos.z + rec.price * 4
    chars = chars + string.len(rec.name) + string.len(rec.tags[3])
  end
end
print(string.len(doc), count, string.format("%.2f", sum), chars)
