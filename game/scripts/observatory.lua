-- Stage 0, level 2: the Observatory. The stairs lead down to the Workshop
-- (an exit of common.lua); the step through the Wayglass ends the stage.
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
