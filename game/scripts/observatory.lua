-- Stage 0, level 2: the Observatory. The stairs lead down to the Workshop
-- (an exit of common.lua); the step through the Wayglass ends the stage.
-- The telescope, once the star lens is fitted, opens the rune sequence.
-- What opens the Wayglass (the crank, the coins, the story) comes later.

ObservatoryBg = ObjectTable({})

function ObservatoryBg.OnLevelLoad(obj)
  Demo.Log("level", "0.2 enter")
end

WayglassStep = ObjectTable({})

function WayglassStep.GetCursorInfo(obj, poly, heldName)
  return { [0] = true, [1] = XeGobj.CURSOR_FORWARD }
end

function WayglassStep.OnClick(obj, heldName, held, poly, x, y)
  SetCurrentProfileData(gGobj, "CurrentCutSceneId", "CsStage1")
  obj.mPdata:LevelComplete(true, 3)
  Demo.Log("observatory", "stage end")
  return true
end

-- The easel of twelve sketches opens the story board; once they stand in
-- order the easel fades to the Wayglass diagram. The board keeps its
-- pictures in the easel's custom data between openings; the sounds of a
-- sketch picked up and put down are the easel's to choose.
Easel = ObjectTable({})

function Easel.OnMouseEnter(obj, held)
  Demo.ShowName(obj, "MV_OBJ_EASEL", -40)
end

function Easel.GetCursorInfo(obj, poly, heldName)
  return { [0] = true, [1] = XeGobj.CURSOR_ZOOM }
end

function Easel.OnClick(obj, heldName, held, poly, x, y)
  if Demo.Flag(obj.mCsData, "StoryDone") then
    return true
  end
  obj.mCsData:SetVal("SoundPicked", "MvSFX_gen_ObjectPickup")
  obj.mCsData:SetVal("SoundPlaced", "MvSFX_gen_CloseLook")
  AddStoryArrangeWidget(obj.mPdata, obj, "StoryDone")
  Demo.Log("puzzle", "story board")
  return true
end

-- The board writes the level's "StoryDone" when solved or skipped; the
-- easel keeps its own flag so the diagram stays.
function Easel.OnUpdate(obj)
  local level = obj.mPdata.mCsData
  if Demo.Flag(obj.mCsData, "StoryDone") or not Demo.Flag(level, "StoryDone") then
    return
  end
  obj.mCsData:SetVal("StoryDone", true)
  obj:StartFadeRects(40)
  Demo.Log("observatory", "story done")
end

-- The star vault: its dials (the easy dial while the profile shows hints)
-- open it. The dials write the level's "VaultOpen" when solved and nothing
-- when closed unsolved (each such closing shortens the vault's next shuffle,
-- its "InitialRevolve"); the vault then shows open and gives the Wayglass
-- crank.
StarVault = ObjectTable({})

function StarVault.OnMouseEnter(obj, held)
  Demo.ShowName(obj, "MV_OBJ_STAR_VAULT", 30)
end

function StarVault.GetCursorInfo(obj, poly, heldName)
  return { [0] = not Demo.Flag(obj.mCsData, "Opened"), [1] = XeGobj.CURSOR_ZOOM }
end

function StarVault.OnClick(obj, heldName, held, poly, x, y)
  if Demo.Flag(obj.mCsData, "Opened") then
    return false
  end
  AddVaultRevolveWidget(obj.mPdata, obj, "VaultOpen")
  Demo.Log("vault", "dials shuffle=" .. obj.mCsData:GetInt("InitialRevolve"))
  return true
end

function StarVault.OnUpdate(obj)
  local level = obj.mPdata
  -- The aligned stars slide the cover open: the vault fades in anew. The
  -- vault stays shown and its dials reachable from the start.
  if Demo.Flag(level.mCsData, "StarsAligned") and not Demo.Flag(obj.mCsData, "CoverOpen") then
    obj.mCsData:SetVal("CoverOpen", true)
    obj:StartFadeRects(40)
    Demo.Log("vault", "cover open")
  end
  if Demo.Flag(obj.mCsData, "Opened") or not Demo.Flag(level.mCsData, "VaultOpen") then
    return
  end
  obj.mCsData:SetVal("Opened", true)
  obj.mCurCell = 1
  local pos = obj.mMover:GetPos()
  Demo.Give(level, "inv_crank", pos.x + 80, pos.y + 100)
  Demo.Log("vault", "open level=" .. tostring(Demo.Flag(level.mCsData, "VaultOpen")))
end

-- The telescope takes the star lens from the Workshop's block drawer: held
-- and clicked on the telescope it is fitted (the level learns "LensFitted")
-- and used up; from then on a click opens the rune sequence of record 0,
-- which writes the level's "StarsAligned" once every slot shows its rune.
Telescope = ObjectTable({})

function Telescope.OnMouseEnter(obj, held)
  Demo.ShowName(obj, "MV_OBJ_TELESCOPE", 70)
end

function Telescope.GetCursorInfo(obj, poly, heldName)
  return { [0] = true, [1] = XeGobj.CURSOR_ZOOM }
end

function Telescope.OnClick(obj, heldName, held, poly, x, y)
  local level = obj.mPdata
  if Demo.Flag(level.mCsData, "StarsAligned") then
    return false
  end
  if not Demo.Flag(level.mCsData, "LensFitted") then
    if heldName ~= "inv_lens" then
      level:ShowImportantInfo(Demo.Text("MV_TXT_NEED_LENS"))
      Demo.Log("telescope", "needs lens")
      return true
    end
    Demo.Take(level, "inv_lens")
    level.mCsData:SetVal("LensFitted", true)
    obj.mCurCell = 1
    Demo.Sound("MvSFX_gen_ObjectInInv")
    Demo.Log("telescope", "lens fitted")
    return true
  end
  AddSequenceWidget(level, "StarsAligned", 0)
  Demo.Log("puzzle", "rune sequence")
  return true
end

function Telescope.OnUpdate(obj)
  local level = obj.mPdata.mCsData
  -- A saved level with the lens fitted shows it again.
  if Demo.Flag(level, "LensFitted") and obj.mCurCell == 0 then
    obj.mCurCell = 1
  end
  if Demo.Flag(obj.mCsData, "StarsSeen") or not Demo.Flag(level, "StarsAligned") then
    return
  end
  obj.mCsData:SetVal("StarsSeen", true)
  Demo.Log("telescope", "stars aligned level=" .. tostring(Demo.Flag(level, "StarsAligned")))
end

-- The map table's torn star chart opens the jigsaw. The level learns
-- "ChartMended" once every piece is placed, and the table pays the third
-- tide coin onto the stack in the bar, once; a chart left unfinished pays
-- nothing and may be tried again.
MapTable = ObjectTable({})

function MapTable.OnMouseEnter(obj, held)
  Demo.ShowName(obj, "MV_OBJ_MAP_TABLE", -40)
end

function MapTable.GetCursorInfo(obj, poly, heldName)
  return { [0] = not Demo.Flag(obj.mCsData, "Paid"), [1] = XeGobj.CURSOR_ZOOM }
end

function MapTable.OnClick(obj, heldName, held, poly, x, y)
  if Demo.Flag(obj.mCsData, "Paid") then
    return false
  end
  AddJigsawWidget(obj.mPdata, "ChartMended", 0)
  Demo.Log("puzzle", "jigsaw")
  return true
end

function MapTable.OnUpdate(obj)
  local level = obj.mPdata
  if Demo.Flag(level.mCsData, "ChartMended") and not Demo.Flag(obj.mCsData, "Paid") then
    obj.mCsData:SetVal("Paid", true)
    local pos = obj.mMover:GetPos()
    Demo.Log("observatory", "chart mended")
    Demo.Give(level, "inv_coin", pos.x + 110, pos.y + 20)
  end
end
