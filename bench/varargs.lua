-- functions taking a variable number of arguments through the table arg,
-- and passing them on with unpack
local mod = math.mod or math.fmod
-- Lua 5.2 and later dropped the implicit table arg: there the same bodies
-- are compiled with a line that builds it.
local compile = loadstring or load
local prelude = ""
if not loadstring then prelude = "local arg = {n = select('#', ...), ...} " end
local function vararg(body)
  return compile("local unpack = unpack or table.unpack return function(...) " .. prelude .. body .. " end")()
end

local sum = vararg([[
  local s = 0
  for i = 1, arg.n do s = s + arg[i] end
  return s
]])
local count = vararg("return arg.n")
local pick = vararg([[
  local i = arg[1]
  return arg[i + 1]
]])
local forward = vararg([[
  local rest = {}
  for i = 2, arg.n do rest[i - 1] = arg[i] end
  return arg[1](unpack(rest))
]])
local function three(a, b, c) return a + b + c end

local total = 0
for i = 1, 250000 do
  total = total + sum(i, 1, 2, 3)
  total = total + count(i, nil, i)
  total = total + pick(mod(i, 3) + 1, 10, 20, 30)
  total = total + forward(three, i, 2, 3)
  total = total + sum()
end
print(total)
