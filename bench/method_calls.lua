-- method calls through metatables with __index
local Point = {}
Point.__index = Point
function Point.new(x, y) return setmetatable({x = x, y = y}, Point) end
function Point:add(o) return Point.new(self.x + o.x, self.y + o.y) end
function Point:len2() return self.x * self.x + self.y * self.y end

local Counter = {}
Counter.__index = Counter
function Counter.new() return setmetatable({n = 0}, Counter) end
function Counter:inc() self.n = self.n + 1 end

local acc = Point.new(0, 0)
local step = Point.new(1, 2)
local c = Counter.new()
for i = 1, 3000000 do
  acc = acc:add(step)
  c:inc()
end
print(acc:len2(), c.n)
