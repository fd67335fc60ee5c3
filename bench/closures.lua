-- closure creation, upvalue reads and writes, and calls through closures
local function counter(start)
  local n = start
  return function(d) n = n + d; return n end
end

local function compose(f, g)
  return function(x) return f(g(x)) end
end

local function fold(n, f, acc)
  for i = 1, n do acc = f(acc, i) end
  return acc
end

-- many short-lived closures, each over its own fresh variable
local total = 0
for i = 1, 2000000 do
  local c = counter(i)
  c(1); c(2)
  total = total + c(0)
end
print(total)

-- a chain of closures calling closures
local inc = function(x) return x + 1 end
local dbl = function(x) return x * 2 end
local h = compose(compose(inc, dbl), compose(dbl, inc))
local s = 0
for i = 1, 2000000 do s = s + h(i) end
print(s)

-- closures sharing one variable of the enclosing function, made in a loop
local function accumulators(n)
  local shared = 0
  local fs = {}
  for i = 1, n do
    local w = i
    fs[i] = function(x) shared = shared + x * w; return shared end
  end
  return fs, function() return shared end
end
local r = 0
for k = 1, 2000 do
  local fs, get = accumulators(100)
  for i = 1, 100 do fs[i](k) end
  r = r + get()
end
print(r)

-- a function argument called from a loop, with an upvalue of the caller
local scale = 3
print(fold(5000000, function(acc, i) return acc + i * scale end, 0))
