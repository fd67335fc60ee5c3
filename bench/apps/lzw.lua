-- LZW: text made of words compressed with a dictionary keyed by strings,
-- the codes written as bytes and read back, then decompressed and compared
local mod = math.mod or math.fmod
local floor = math.floor
local byte, char, sub = string.byte, string.char, string.sub
local concat = table.concat
local getn = table.getn or rawlen

local seed = 99
local function rand(n)
  seed = mod(seed * 16807, 2147483647)
  return mod(seed, n) + 1
end

local words = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog",
  "and", "runs", "into", "forest", "where", "many", "trees", "grow", "tall",
  "under", "bright", "sun", "while", "birds", "sing", "songs", "of", "old"}

local function makeText(n)
  local parts = {}
  for i = 1, n do
    local w = words[rand(getn(words))]
    if rand(10) == 1 then w = w .. "," end
    if rand(25) == 1 then w = w .. ".\n" end
    parts[i] = w
  end
  return concat(parts, " ")
end

local function compress(text)
  local dict, size = {}, 256
  for i = 0, 255 do dict[char(i)] = i end
  local out, n = {}, 0
  local w = ""
  for i = 1, string.len(text) do
    local c = sub(text, i, i)
    local wc = w .. c
    if dict[wc] then
      w = wc
    else
      n = n + 1; out[n] = dict[w]
      if size < 4096 then dict[wc] = size; size = size + 1 end
      w = c
    end
  end
  if w ~= "" then n = n + 1; out[n] = dict[w] end
  return out
end

-- twelve-bit codes, two to three bytes
local function pack(codes)
  local bytes = {}
  local n = getn(codes)
  local i = 1
  while i <= n do
    local a = codes[i]
    local b = codes[i + 1] or 0
    bytes[getn(bytes) + 1] = char(floor(a / 16))
    bytes[getn(bytes) + 1] = char(mod(a, 16) * 16 + floor(b / 256))
    bytes[getn(bytes) + 1] = char(mod(b, 256))
    i = i + 2
  end
  return concat(bytes), n
end

local function unpackCodes(s, n)
  local codes = {}
  for i = 1, string.len(s), 3 do
    local x, y, z = byte(s, i), byte(s, i + 1), byte(s, i + 2)
    codes[getn(codes) + 1] = x * 16 + floor(y / 16)
    if getn(codes) < n then codes[getn(codes) + 1] = mod(y, 16) * 256 + z end
  end
  return codes
end

local function decompress(codes)
  local dict, size = {}, 256
  for i = 0, 255 do dict[i] = char(i) end
  local w = dict[codes[1]]
  local out = {w}
  for i = 2, getn(codes) do
    local k = codes[i]
    local entry = dict[k]
    if entry == nil then entry = w .. sub(w, 1, 1) end
    out[i] = entry
    if size < 4096 then dict[size] = w .. sub(entry, 1, 1); size = size + 1 end
    w = entry
  end
  return concat(out)
end

local same, total, packed = 0, 0, 0
for round = 1, 24 do
  local text = makeText(6000)
  local codes = compress(text)
  local bytes, n = pack(codes)
  local back = decompress(unpackCodes(bytes, n))
  if back == text then same = same + 1 end
  total = total + string.len(text)
  packed = packed + string.len(bytes)
end
print(string.format("rounds same %d text %d packed %d", same, total, packed))
