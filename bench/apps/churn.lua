-- heap churn: for each pair of strings a 200 x 200 table of tables is
-- filled with alignment scores and dropped, so that the collector frees
-- large tables as fast as the program makes new ones
local mod = math.mod or math.fmod
local byte = string.byte
local concat = table.concat

local seed = 9001
local function rand(n)
  seed = mod(seed * 16807, 2147483647)
  return mod(seed, n) + 1
end

local alphabet = {"A", "C", "D", "E", "G", "H", "K", "L", "N", "P", "R", "S", "T", "V", "W", "Y"}
local function randomString(n)
  local t = {}
  for i = 1, n do t[i] = alphabet[rand(16)] end
  return concat(t)
end

local N = 200
local strings = {}
for i = 1, 12 do strings[i] = randomString(N) end

-- a score matrix of rows filled cell by cell, rebuilt for every pair
local function align(a, b)
  local ca, cb = {}, {}
  for i = 1, N do ca[i] = byte(a, i); cb[i] = byte(b, i) end
  local score = {}
  for i = 0, N do
    local row = {}
    row[0] = -2 * i
    score[i] = row
  end
  for j = 1, N do score[0][j] = -2 * j end
  for i = 1, N do
    local row, prev, ai = score[i], score[i - 1], ca[i]
    for j = 1, N do
      local best = prev[j - 1] + ((ai == cb[j]) and 3 or -1)
      local up, left = prev[j] - 2, row[j - 1] - 2
      if up > best then best = up end
      if left > best then best = left end
      row[j] = best
    end
  end
  return score[N][N]
end

local total, pairs = 0, 0
for i = 1, 12 do
  for j = i + 1, 12 do
    total = total + align(strings[i], strings[j])
    pairs = pairs + 1
  end
end
print(string.format("pairs %d score %d", pairs, total))
