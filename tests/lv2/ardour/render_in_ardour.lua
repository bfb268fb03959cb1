-- Run by ardour7-lua (Ardour's headless Lua session) from scripts/lv2-checks.sh:
-- a new session on the dummy audio backend, a MIDI track with Orrelune from
-- LV2_PATH as its instrument, the test piece played into it by the generated
-- "Orrelune Test Piece" processor, and an export of the first frames, with
-- the chorus at the value asked for, to a 32-bit float WAV file.
-- With ORRELUNE_PARAMS ("INDEX=VALUE,..."), those controls are set too, and
-- the session is saved, closed and opened again before the export: what is
-- exported then comes from the plug-in state Ardour restored.
local session_dir = assert (os.getenv ("ORRELUNE_SESSION_DIR"))
local export_dir = assert (os.getenv ("ORRELUNE_EXPORT_DIR"))
local frames = assert (tonumber (os.getenv ("ORRELUNE_FRAMES")))
local rate = assert (tonumber (os.getenv ("ORRELUNE_RATE")))
local preset = assert (os.getenv ("ORRELUNE_EXPORT_PRESET"))
local chorus = assert (tonumber (os.getenv ("ORRELUNE_CHORUS")))
local params = os.getenv ("ORRELUNE_PARAMS") or ""

assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "no dummy backend")
assert (create_session (session_dir, "orrelune", rate), "cannot create a session in " .. session_dir)

local info = ARDOUR.LuaAPI.new_plugin_info ("urn:quorvel:orrelune", ARDOUR.PluginType.LV2)
assert (not info:isnil (), "Ardour found no Orrelune LV2 plug-in in LV2_PATH")
local midi = ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1)
local stereo = ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2)
-- Without strict I/O: with it, Ardour 7.3's headless session now and then
-- registers the track's outputs twice and aborts.
local tracks = Session:new_midi_track (midi, stereo, false, info, nil, nil, 1, "Orrelune",
	ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
assert (tracks:size () == 1, "no MIDI track")
local track = tracks:front ()

local piece = ARDOUR.LuaAPI.new_luaproc (Session, "Orrelune Test Piece")
assert (not piece:isnil (), "the test piece processor is missing")
assert (track:add_processor_by_index (piece, 0, nil, true) == 0, "cannot add the test piece")

local function find_piano (track)
	local i = 0
	while true do
		local p = track:nth_plugin (i)
		if p:isnil () then return nil end
		if p:display_name () == "Orrelune" then return p end
		i = i + 1
	end
end
local piano = assert (find_piano (track), "the track has no Orrelune")
-- The track's panner would weigh the two channels; the comparison wants them as played.
track:panner_shell ():set_bypassed (true)

print (string.format ("Ardour %s: Orrelune on MIDI track '%s', %d Hz, %d-sample blocks",
	ARDOUR.revision or "7", track:name (), Session:nominal_sample_rate (), Session:get_block_size ()))

ARDOUR.LuaAPI.set_processor_param (piano, 11, chorus)
if params ~= "" then
	for index, value in string.gmatch (params, "(%d+)=([%d.]+)") do
		ARDOUR.LuaAPI.set_processor_param (piano, tonumber (index), tonumber (value))
	end
	Session:save_state ("", false, false, false, false, false)
	close_session ()
	assert (load_session (session_dir, "orrelune"), "cannot open the session again")
	track = assert (Session:route_by_name ("Orrelune"):to_track (), "the track is gone")
	piano = assert (find_piano (track), "the reopened track has no Orrelune")
	print ("saved, closed and reopened the session with " .. params)
end
local export = Session:simple_export ()
assert (export:set_preset (preset), "no export preset " .. preset)
export:set_folder (export_dir)
export:set_range (0, frames)
assert (export:run_export (), "the export failed")
-- The file takes the session's name.
print (string.format ("exported %d frames with chorus %.1f to %s/orrelune.wav", frames, chorus, export_dir))
print ("export done")
close_session ()
