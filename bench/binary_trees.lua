-- allocation-heavy: builds and walks many small trees
local function bottomup(depth)
  if depth == 0 then return {} end
  depth = depth - 1
  return { bottomup(depth), bottomup(depth) }
end

local function check(tree)
  if tree[1] then
    return 1 + check(tree[1]) + check(tree[2])
  end
  return 1
end

local N = 14
local maxdepth = N
local long = bottomup(maxdepth)
local depth = 4
while depth <= maxdepth do
  local iters = 2 ^ (maxdepth - depth + 4)
  if iters ~= iters then iters = 1 end
  local iterations = 1
  for i = 1, maxdepth - depth + 4 do iterations = iterations * 2 end
  local c = 0
  for i = 1, iterations do
    c = c + check(bottomup(depth))
  end
  print(iterations, depth, c)
  depth = depth + 2
end
print(check(long))
