-- local functions called through upvalues in inner loops: small helpers
-- that a loop body calls, reached as upvalues of the function that loops
local sqrt = math.sqrt
local function clamp(x, lo, hi)
  if x < lo then return lo end
  if x > hi then return hi end
  return x
end
local function lerp(a, b, t) return a + (b - a) * t end
local function dist2(ax, ay, bx, by)
  local dx, dy = ax - bx, ay - by
  return dx * dx + dy * dy
end
local function smooth(t) return t * t * (3 - 2 * t) end

local function field(n)
  local acc = 0
  for i = 1, n do
    local t = clamp(i / n, 0.1, 0.9)
    local s = smooth(t)
    local x = lerp(0, 100, s)
    local y = lerp(100, 0, t)
    acc = acc + dist2(x, y, 50, 50)
  end
  return acc
end

local function counterLoop(n)
  local hits = 0
  local function hit(v) if v > 0.5 then hits = hits + 1 end end
  for i = 1, n do hit(smooth(clamp(i / n, 0, 1))) end
  return hits
end

local total = 0
for r = 1, 10 do total = total + field(100000) + counterLoop(50000) end
print(string.format("%.3f", total))
