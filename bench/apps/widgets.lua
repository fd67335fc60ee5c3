-- widgets in three levels of metatable inheritance: a base widget, panels
-- and buttons made from it, icon buttons made from buttons; a tree of them
-- laid out, hit by clicks that bubble up to their parents, and drawn into
-- a list of commands, every method found through the chain of __index
local mod = math.mod or math.fmod
local floor = math.floor
local getn = table.getn or rawlen
local insert = table.insert
local format = string.format

local seed = 4711
local function rand(n)
  seed = mod(seed * 16807, 2147483647)
  return mod(seed, n) + 1
end

local Widget = {}
Widget.__index = Widget
function Widget:init(name, w, h)
  self.name, self.w, self.h = name, w, h
  self.x, self.y = 0, 0
  self.children = {}
  self.visible = true
  self.clicks = 0
end
function Widget:add(child)
  insert(self.children, child)
  child.parent = self
  return child
end
function Widget:layout(x, y)
  self.x, self.y = x, y
  local cy = y + self:padding()
  for i = 1, getn(self.children) do
    local c = self.children[i]
    c:layout(x + self:padding(), cy)
    cy = cy + c.h + self:spacing()
  end
end
function Widget:padding() return 0 end
function Widget:spacing() return 1 end
function Widget:contains(px, py)
  return px >= self.x and px < self.x + self.w and py >= self.y and py < self.y + self.h
end
function Widget:hit(px, py)
  if not self.visible or not self:contains(px, py) then return nil end
  for i = getn(self.children), 1, -1 do
    local found = self.children[i]:hit(px, py)
    if found then return found end
  end
  return self
end
function Widget:onClick() return false end
function Widget:click()
  local w = self
  while w do
    w.clicks = w.clicks + 1
    if w:onClick() then return w end
    w = w.parent
  end
end
function Widget:draw(out)
  if not self.visible then return end
  self:drawSelf(out)
  for i = 1, getn(self.children) do self.children[i]:draw(out) end
end
function Widget:drawSelf(out) end

local Panel = setmetatable({}, Widget)
Panel.__index = Panel
function Panel:init(name, w, h, color)
  Widget.init(self, name, w, h)
  self.color = color
end
function Panel:padding() return 4 end
function Panel:spacing() return 2 end
function Panel:drawSelf(out)
  out[getn(out) + 1] = self.color * 7 + self.w + self.h
end

local Button = setmetatable({}, Panel)
Button.__index = Button
function Button:init(name, w, h, label)
  Panel.init(self, name, w, h, 3)
  self.label = label
  self.pressed = 0
end
function Button:padding() return 2 end
function Button:onClick()
  self.pressed = self.pressed + 1
  return mod(self.pressed, 3) == 0
end
function Button:drawSelf(out)
  Panel.drawSelf(self, out)
  out[getn(out) + 1] = string.len(self.label) + self.pressed
end

local IconButton = setmetatable({}, Button)
IconButton.__index = IconButton
function IconButton:init(name, w, h, label, icon)
  Button.init(self, name, w, h, label)
  self.icon = icon
end
function IconButton:onClick()
  self.icon = mod(self.icon + 1, 16)
  return Button.onClick(self)
end
function IconButton:drawSelf(out)
  Button.drawSelf(self, out)
  out[getn(out) + 1] = self.icon
end

local function make(cls, a, b, c, d, e)
  local o = setmetatable({}, cls)
  o:init(a, b, c, d, e)
  return o
end

local root = make(Panel, "root", 1024, 4096, 1)
local count = 1
for i = 1, 40 do
  local panel = root:add(make(Panel, "panel" .. i, 300, 96, mod(i, 5)))
  count = count + 1
  for j = 1, 6 do
    local b
    if mod(j, 2) == 0 then
      b = make(IconButton, "icon" .. i .. "_" .. j, 120, 12, "Icon " .. j, j)
    else
      b = make(Button, "button" .. i .. "_" .. j, 100, 12, "Button " .. j)
    end
    panel:add(b)
    count = count + 1
  end
end

local handled, misses, drawn = 0, 0, 0
for frame = 1, 400 do
  root:layout(0, 0)
  for k = 1, 60 do
    local target = root:hit(rand(320), rand(4000))
    if target then
      if target:click() then handled = handled + 1 end
    else
      misses = misses + 1
    end
  end
  local out = {}
  root:draw(out)
  for i = 1, getn(out) do drawn = mod(drawn + out[i], 1000003) end
end
print(format("widgets %d handled %d misses %d drawn %d clicks %d", count, handled, misses, drawn, root.clicks))
