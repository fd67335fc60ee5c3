-- the string library: format, gsub with patterns and function replacements,
-- find with patterns and captures, byte and char loops, sub, rep, upper,
-- lower, and concatenation in loops
local format, gsub, find, sub, byte, char = string.format, string.gsub, string.find, string.sub, string.byte, string.char
local upper, lower, rep, len = string.upper, string.lower, string.rep, string.len
local mod = math.mod or math.fmod
local concat = table.concat

-- a text of records made with format
local lines = {}
for i = 1, 3000 do
  lines[i] = format("%05d %-8s %6.2f %s=%d;", i, "name" .. mod(i, 97), i / 7, "key" .. mod(i, 13), i * 3)
end
local text = concat(lines, "\n")

local total = 0
for r = 1, 12 do
  -- gsub with a pattern and a function replacement
  local t, n = gsub(text, "(%a+)(%d+)", function(w, d) return upper(w) .. (d + 1) end)
  total = total + n + len(t)
  -- gsub with captures in the replacement string
  local t2, n2 = gsub(text, "(%w+)=(%w+)", "%2:%1")
  total = total + n2 + len(t2)
  -- find with patterns, captures and positions
  local pos, found = 1, 0
  while true do
    local s, e, num = find(text, "(%d+%.%d+)", pos)
    if not s then break end
    found = found + 1
    total = total + e - s
    pos = e + 1
  end
  total = total + found
  -- plain find
  local p, plain = 1, 0
  while true do
    local s = find(text, "key1", p, true)
    if not s then break end
    plain = plain + 1
    p = s + 4
  end
  total = total + plain
end

-- byte and char loops: a simple rotation cipher and a checksum
local function rotate(s, k)
  local out = {}
  for i = 1, len(s) do
    local c = byte(s, i)
    if c >= 97 and c <= 122 then c = mod(c - 97 + k, 26) + 97 end
    out[i] = char(c)
  end
  return concat(out)
end
local sample = sub(text, 1, 20000)
local sum = 0
for r = 1, 12 do
  local enc = rotate(lower(sample), r)
  for i = 1, len(enc), 7 do sum = mod(sum * 31 + byte(enc, i), 1000003) end
end

-- concatenation in loops, rep and sub
local acc = ""
for i = 1, 3000 do
  acc = acc .. sub("abcdefghij", mod(i, 10) + 1, mod(i, 10) + 1)
  if len(acc) > 200 then acc = sub(acc, 100) end
end
local built = 0
for i = 1, 20000 do
  local s = "<" .. i .. ":" .. rep("x", mod(i, 5)) .. ">"
  built = built + len(s)
end
print(total, sum, len(acc), built)
