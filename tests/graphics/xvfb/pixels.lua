-- Reading a screenshot back: the colour of one pixel of a BMP file that
-- q47graphics:screenShot wrote (24 or 32 bits), as "r g b". Scripts here run
-- it with dofile("pixels.lua").

local function u32(s, i)
  return string.byte(s, i) + string.byte(s, i + 1) * 256 + string.byte(s, i + 2) * 65536 +
         string.byte(s, i + 3) * 16777216
end

function pixel(file, x, y)
  local f = io.open(file, "rb")
  local s = f:read("*a")
  f:close()
  local offset, width, height, bits = u32(s, 11), u32(s, 19), u32(s, 23), string.byte(s, 29)
  local row = math.floor((width * bits + 31) / 32) * 4
  local i = offset + (height - 1 - y) * row + x * bits / 8 + 1
  return string.byte(s, i + 2) .. " " .. string.byte(s, i + 1) .. " " .. string.byte(s, i)
end
