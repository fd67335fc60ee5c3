-- backtracking with small tables
local N = 11
local count = 0
local function ok(a, n, c)
  for i = 1, n - 1 do
    local ai = a[i]
    if ai == c or ai - i == c - n or ai + i == c + n then return false end
  end
  return true
end
local function place(a, n)
  if n > N then
    count = count + 1
  else
    for c = 1, N do
      if ok(a, n, c) then
        a[n] = c
        place(a, n + 1)
      end
    end
  end
end
for r = 1, 3 do
  count = 0
  place({}, 1)
end
print(count)
