-- bit packing with math.floor and math.mod: records packed into 24-bit
-- words field by field, unpacked again, bitwise and, or and xor done bit by
-- bit on numbers, a checksum over the words and a base-64 text of the bytes
local mod = math.mod or math.fmod
local floor = math.floor
local char, byte = string.char, string.byte
local concat = table.concat
local getn = table.getn or rawlen

local seed = 31
local function rand(n)
  seed = mod(seed * 16807, 2147483647)
  return mod(seed, n)
end

local pow2 = {}
do
  local v = 1
  for i = 0, 31 do pow2[i] = v; v = v * 2 end
end

-- fields: {name, bits}
local layout = {{"kind", 4}, {"x", 7}, {"y", 7}, {"flags", 3}, {"level", 3}}

local function packRecord(r)
  local word, shift = 0, 0
  for i = 1, getn(layout) do
    local f = layout[i]
    word = word + mod(r[f[1]], pow2[f[2]]) * pow2[shift]
    shift = shift + f[2]
  end
  return word
end

local function unpackRecord(word)
  local r = {}
  for i = 1, getn(layout) do
    local f = layout[i]
    r[f[1]] = mod(word, pow2[f[2]])
    word = floor(word / pow2[f[2]])
  end
  return r
end

local function bitop(a, b, op)
  local result, bit = 0, 1
  while a > 0 or b > 0 do
    local x, y = mod(a, 2), mod(b, 2)
    local r
    if op == "and" then r = x * y
    elseif op == "or" then r = (x + y > 0) and 1 or 0
    else r = (x ~= y) and 1 or 0 end
    result = result + r * bit
    a, b, bit = floor(a / 2), floor(b / 2), bit * 2
  end
  return result
end

local alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
local digits = {}
for i = 1, 64 do digits[i - 1] = string.sub(alphabet, i, i) end

-- three bytes of each word, four characters
local function encode(words)
  local out = {}
  for i = 1, getn(words) do
    local w = words[i]
    out[getn(out) + 1] = digits[floor(w / 262144)]
    out[getn(out) + 1] = digits[mod(floor(w / 4096), 64)]
    out[getn(out) + 1] = digits[mod(floor(w / 64), 64)]
    out[getn(out) + 1] = digits[mod(w, 64)]
  end
  return concat(out)
end

local values = {}
for i = 1, 64 do values[byte(alphabet, i)] = i - 1 end

local function decode(text)
  local words = {}
  for i = 1, string.len(text), 4 do
    local a, b, c, d = byte(text, i), byte(text, i + 1), byte(text, i + 2), byte(text, i + 3)
    words[getn(words) + 1] = ((values[a] * 64 + values[b]) * 64 + values[c]) * 64 + values[d]
  end
  return words
end

local same, check, xorsum, textlen = 0, 0, 0, 0
for round = 1, 30 do
  local records, words = {}, {}
  for i = 1, 800 do
    local r = {kind = rand(16), x = rand(128), y = rand(128), flags = rand(8), level = rand(8)}
    records[i] = r
    words[i] = packRecord(r)
  end
  local text = encode(words)
  textlen = textlen + string.len(text)
  local back = decode(text)
  for i = 1, getn(back) do
    local r, s = unpackRecord(back[i]), records[i]
    if r.kind == s.kind and r.x == s.x and r.y == s.y and r.flags == s.flags and r.level == s.level then
      same = same + 1
    end
    local masked = bitop(back[i], 16777215 - 255, "and")
    xorsum = bitop(xorsum, masked, "xor")
    check = mod(check + bitop(back[i], 1365, "or"), 1000003)
  end
end
print(string.format("same %d check %d xor %d text %d", same, check, xorsum, textlen))
