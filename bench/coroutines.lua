-- coroutines: generators through coroutine.wrap, a producer and consumer
-- pipeline with resume and yield, and values passed both ways
local mod = math.mod or math.fmod
local function range(n)
  return coroutine.wrap(function()
    for i = 1, n do coroutine.yield(i) end
  end)
end

local function filter(pred, gen)
  return coroutine.wrap(function()
    for v in gen do
      if pred(v) then coroutine.yield(v) end
    end
  end)
end

local function map(f, gen)
  return coroutine.wrap(function()
    for v in gen do coroutine.yield(f(v)) end
  end)
end

local total = 0
for r = 1, 15 do
  for v in map(function(x) return x * 2 end, filter(function(x) return mod(x, 3) ~= 0 end, range(20000))) do
    total = total + v
  end
end

-- an accumulator that receives values through resume
local acc = coroutine.create(function(first)
  local s = first
  while true do
    local v = coroutine.yield(s)
    s = s + v
  end
end)
local last
for i = 1, 450000 do
  local ok, s = coroutine.resume(acc, i)
  last = s
end

-- many short coroutines
local made = 0
for i = 1, 60000 do
  local co = coroutine.create(function(a, b) local c = coroutine.yield(a + b); return c * 2 end)
  local _, x = coroutine.resume(co, i, 1)
  local _, y = coroutine.resume(co, x)
  made = made + y
end
print(total, last, made)
