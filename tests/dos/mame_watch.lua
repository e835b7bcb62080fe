-- The 8088 lane's watcher of MAME's PC: ends MAME when RUNHOOK /X writes
-- port F4h (RUNHOOK flushed DOS's buffers first; MAME writes the floppies
-- back as it exits), leaving the file EMUSHIFT_MAME_END names, and, when EMUSHIFT_MAME_MARKS names a file, writes
-- there every mark of RUNHOOK /M with MAME's emulated time in seconds:
--   <time> start | loaded | end | disk <function> <sectors> <CX> <DX> | back
--   <time> dos <AX> | dosback   (each INT 21h call of the program's, its return)
--   <time> screen <seconds> <writes>   (at the end: the screen's share, below)
-- (the program's EXEC starting, the program loaded, its end, each INT 13h
-- call and its return). The screen's share: the time between writes to the
-- colour text screen's memory that follow each other within a millisecond
-- with no mark between them, the writes of one piece of text.

local cpu = manager.machine.devices[":maincpu"]
local ports = cpu.spaces["io"]
local marksPath = os.getenv("EMUSHIFT_MAME_MARKS")
local marks = nil
if marksPath ~= nil and marksPath ~= "" then
  marks = io.open(marksPath, "w")
end
local diskFunction, diskCount, diskCx, diskDx, dosAl = 0, 0, 0, 0, 0
local running, lastWrite, screenTime, screenWrites = false, nil, 0, 0
local kScreenGap = 0.001

local function now()
  return manager.machine.time:as_double()
end

-- The taps must stay referenced, or they go with the garbage.
watchers = {}

watchers.exit = ports:install_write_tap(0xF4, 0xF4, "emushift_exit", function(offset, data, mask)
  local endPath = os.getenv("EMUSHIFT_MAME_END")
  if endPath ~= nil and endPath ~= "" then
    local ended = io.open(endPath, "w")
    ended:write(string.format("%d\n", data & 0xFF))
    ended:close()
  end
  if marks ~= nil then
    marks:write(string.format("%.6f exit %d\n", now(), data & 0xFF))
    marks:close()
    marks = nil
  end
  manager.machine:exit()
  return data
end)

watchers.marks = ports:install_write_tap(0xF5, 0xF7, "emushift_marks", function(offset, data, mask)
  local value = data & 0xFF
  if offset == 0xF7 then
    diskCount = value
  elseif offset == 0xF6 then
    diskFunction = value
    diskCx = cpu.state["CX"].value
    diskDx = cpu.state["DX"].value
  elseif marks ~= nil then
    lastWrite = nil
    if value == 1 then
      running = true
      marks:write(string.format("%.6f start\n", now()))
    elseif value == 2 then
      running = false
      marks:write(string.format("%.6f screen %.6f %d\n", now(), screenTime, screenWrites))
      marks:write(string.format("%.6f end\n", now()))
    elseif value == 5 then
      marks:write(string.format("%.6f loaded\n", now()))
    elseif value == 6 then
      marks:write(string.format("%.6f dosback\n", now()))
    elseif value == 3 then
      marks:write(string.format("%.6f disk %02X %d %04X %04X\n", now(), diskFunction, diskCount,
        diskCx, diskDx))
    elseif value == 4 then
      marks:write(string.format("%.6f back\n", now()))
    end
  end
  return data
end)

watchers.dos = ports:install_write_tap(0xF8, 0xF9, "emushift_dos", function(offset, data, mask)
  local value = data & 0xFF
  if offset == 0xF9 then
    dosAl = value
  elseif marks ~= nil then
    lastWrite = nil
    marks:write(string.format("%.6f dos %02X%02X\n", now(), value, dosAl))
  end
  return data
end)

if marks ~= nil then
  watchers.screen = cpu.spaces["program"]:install_write_tap(0xB8000, 0xBBFFF, "emushift_screen",
    function(offset, data, mask)
      if running then
        local at = now()
        if lastWrite ~= nil and at - lastWrite <= kScreenGap then
          screenTime = screenTime + (at - lastWrite)
        end
        lastWrite = at
        screenWrites = screenWrites + 1
      end
      return data
    end)
end
