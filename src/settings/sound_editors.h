// The sound settings editors: the four tones of each setting of the pitch
// test (sounds.dat) and the reaction tone of each setting of the sound
// reaction-time test (sound.dat). The tone being edited sounds without pause
// on the speaker; the speaker is silent when an editor returns.
#pragma once

// Edits pitch_settings, settings 1 to 3 in turn (Esc goes on), then
// rewrites sounds.dat.
void edit_pitch_settings();
// Edits rt_sound_settings the same way, then rewrites sound.dat.
void edit_rt_sound_settings();

// The frequency box with its left edge at x: "Freq.", "Hz" and the arrow
// buttons (the number is written by show_tone / show_rt_tone).
void draw_tone_control(int x);
// Writes the frequency of tone editor.item of setting editor.setting into its
// box and sounds it.
void show_tone();
// The same for rt_sound_settings[editor.setting], in the box at x = 280.
void show_rt_tone();
