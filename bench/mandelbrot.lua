-- Mandelbrot: float arithmetic in nested loops, a bit per pixel folded
-- into bytes with arithmetic
local mod = math.mod or math.fmod
local function mandelbrot(size)
  local sum = 0
  local byteAcc = 0
  local bitNum = 0
  local y = 0
  while y < size do
    local ci = (2 * y / size) - 1
    local x = 0
    while x < size do
      local zr, zrzr, zi, zizi = 0, 0, 0, 0
      local cr = (2 * x / size) - 1.5
      local z = 0
      local notDone = true
      local escape = 0
      while notDone and z < 50 do
        zr = zrzr - zizi + cr
        zi = 2 * zr * zi + ci
        zrzr = zr * zr
        zizi = zi * zi
        if zrzr + zizi > 4 then notDone = false; escape = 1 end
        z = z + 1
      end
      byteAcc = byteAcc * 2 + escape
      bitNum = bitNum + 1
      if bitNum == 8 then
        sum = mod(sum * 31 + byteAcc, 1000003)
        byteAcc = 0
        bitNum = 0
      elseif x == size - 1 then
        byteAcc = byteAcc * 2
        sum = mod(sum * 31 + byteAcc, 1000003)
        byteAcc = 0
        bitNum = 0
      end
      x = x + 1
    end
    y = y + 1
  end
  return sum
end
print(mandelbrot(500))
