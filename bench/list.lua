-- List: recursive building and walking of linked lists (small tables,
-- deep recursion, nil tests)
local function makeList(length)
  if length == 0 then return nil end
  return {val = length, next = makeList(length - 1)}
end

local function length(l)
  if l == nil then return 0 end
  return 1 + length(l.next)
end

local function isShorterThan(x, y)
  local xt, yt = x, y
  while yt ~= nil do
    if xt == nil then return true end
    xt = xt.next
    yt = yt.next
  end
  return false
end

local function tail(x, y, z)
  if isShorterThan(y, x) then
    return tail(tail(x.next, y, z), tail(y.next, z, x), tail(z.next, x, y))
  end
  return z
end

local total = 0
for r = 1, 400 do
  total = total + length(tail(makeList(15), makeList(10), makeList(6)))
end
print(total)
