-- matrix work: matrices as tables of rows, products, transposes, an LU
-- decomposition with partial pivoting, solving by substitution, the
-- determinant and the residual of the solution
local mod = math.mod or math.fmod
local abs = math.abs

local seed = 777
local function rand()
  seed = mod(seed * 16807, 2147483647)
  return mod(seed, 2000) / 1000 - 1
end

local function newMatrix(n, m, f)
  local a = {}
  for i = 1, n do
    local row = {}
    for j = 1, m do row[j] = f(i, j) end
    a[i] = row
  end
  return a
end

local function multiply(a, b, n)
  local c = {}
  for i = 1, n do
    local ci, ai = {}, a[i]
    for j = 1, n do
      local s = 0
      for k = 1, n do s = s + ai[k] * b[k][j] end
      ci[j] = s
    end
    c[i] = ci
  end
  return c
end

local function transpose(a, n)
  return newMatrix(n, n, function(i, j) return a[j][i] end)
end

-- in place; returns the pivot order and the sign of the permutation
local function decompose(a, n)
  local perm, sign = {}, 1
  for i = 1, n do perm[i] = i end
  for k = 1, n do
    local p, big = k, abs(a[k][k])
    for i = k + 1, n do
      local v = abs(a[i][k])
      if v > big then p, big = i, v end
    end
    if big == 0 then return nil end
    if p ~= k then
      a[p], a[k] = a[k], a[p]
      perm[p], perm[k] = perm[k], perm[p]
      sign = -sign
    end
    local ak = a[k]
    local pivot = ak[k]
    for i = k + 1, n do
      local ai = a[i]
      local f = ai[k] / pivot
      ai[k] = f
      for j = k + 1, n do ai[j] = ai[j] - f * ak[j] end
    end
  end
  return perm, sign
end

local function solve(lu, perm, b, n)
  local x = {}
  for i = 1, n do
    local s = b[perm[i]]
    local row = lu[i]
    for j = 1, i - 1 do s = s - row[j] * x[j] end
    x[i] = s
  end
  for i = n, 1, -1 do
    local s = x[i]
    local row = lu[i]
    for j = i + 1, n do s = s - row[j] * x[j] end
    x[i] = s / row[i]
  end
  return x
end

local n = 60
local detsum, residual, trace = 0, 0, 0
for round = 1, 24 do
  local a = newMatrix(n, n, function(i, j) return rand() + (i == j and 4 or 0) end)
  local b = newMatrix(n, n, function(i, j) return rand() end)
  local c = multiply(a, transpose(b, n), n)
  for i = 1, n do trace = trace + c[i][i] end
  local lu = newMatrix(n, n, function(i, j) return a[i][j] end)
  local perm, sign = decompose(lu, n)
  local det = sign
  for i = 1, n do det = det * lu[i][i] end
  detsum = detsum + det / 1e28
  for r = 1, 6 do
    local rhs = {}
    for i = 1, n do rhs[i] = rand() end
    local x = solve(lu, perm, rhs, n)
    for i = 1, n do
      local s = 0
      local ai = a[i]
      for j = 1, n do s = s + ai[j] * x[j] end
      residual = residual + abs(s - rhs[i])
    end
  end
end
print(string.format("trace %.6f det %.6f residual %.3e", trace, detsum, residual))
