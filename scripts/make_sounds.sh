#!/usr/bin/env bash
# Makes the sounds of the tests (tests/data/sounds) and of the demo data (data/sounds, data/music)
# with sox and our module writer. Run again after changing it; the results are committed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
t="$root/tests/data/sounds"
mkdir -p "$t" "$root/data/sounds" "$root/data/music"

# Test sounds: each format and layout the loaders take, short and small.
sox -n -r 22050 -b 16 -c 1 -e signed "$t/tone16m.wav" synth 0.2 sine 440 vol 0.6
sox -n -r 11025 -b 8 -c 2 -e unsigned "$t/tone8s.wav" synth 0.15 sine 330 sine 550 vol 0.5
sox -n -r 44100 -c 2 -C 3 "$t/tone.ogg" synth 0.5 sine 440 sine 660 vol 0.5
sox -n -r 22050 -c 1 -C 0 "$t/mono.ogg" synth 0.3 square 220 vol 0.3
# The MP3 writer is sox's libsox-fmt-mp3 (LAME), a test-only package.
sox -n -r 44100 -c 2 -C 128 "$t/tone.mp3" synth 0.5 sine 440 sine 660 vol 0.5
sox -n -r 8000 -c 1 -e mu-law "$t/tone_ulaw.au" synth 0.2 sine 500 vol 0.7
sox -n -r 8000 -c 1 -b 8 -e signed "$t/tone_lin8.au" synth 0.2 sine 700 vol 0.7
/usr/bin/python3 "$root/scripts/make_module.py" "$t/tune.mod" --short

# Demo data: a click for the buttons and the title music.
sox -n -r 44100 -c 1 -C 4 "$root/data/sounds/click.ogg" synth 0.06 pluck 1200 fade 0 0.06 0.04 vol 0.8
/usr/bin/python3 "$root/scripts/make_module.py" "$root/data/music/theme.mod"
printf 'data/music/theme.mod\n' > "$root/data/music/playlist.txt"
# The play screen: a rising chime as a level starts.
mkdir -p "$root/data/sound/game"
sox -n -r 44100 -c 1 -C 4 "$root/data/sound/game/start_level.ogg" synth 0.5 pluck 660 pluck 880 delay 0 0.12 remix - fade 0 0.5 0.2 vol 0.7

# The coins of a score prize: a chink as one leaves the purse, a ring as it arrives.
mkdir -p "$root/data/sound/game/Purse"
sox -n -r 22050 -c 1 -C 3 "$root/data/sound/game/Purse/coin_start.ogg" synth 0.08 sine 1800 fade 0 0.08 0.05 vol 0.5
sox -n -r 22050 -c 1 -C 3 "$root/data/sound/game/Purse/coin_finish.ogg" synth 0.18 pluck 2200 pluck 2900 fade 0 0.18 0.12 vol 0.6
# The tutorial: a soft two-note bell as a lesson shows.
sox -n -r 22050 -c 1 -C 3 "$root/data/sound/game/lesson.ogg" synth 0.6 pluck 880 pluck 1320 delay 0 0.15 remix - fade 0 0.6 0.3 vol 0.6

# The play field's answers to the level: a taken object, one going to the inventory, a click on
# nothing, a tip, an object that unlocks, a light switched and a compound object that changed.
sox -n -r 22050 -c 1 -C 3 "$root/data/sound/game/take_obj.ogg" synth 0.15 pluck 990 pluck 1320 fade 0 0.15 0.1 vol 0.6
sox -n -r 22050 -c 1 -C 3 "$root/data/sound/game/take_obj_to_inventory.ogg" synth 0.25 pluck 660 pluck 990 delay 0 0.08 remix - fade 0 0.25 0.15 vol 0.6
sox -n -r 22050 -c 1 -C 3 "$root/data/sound/game/bad_click.ogg" synth 0.12 square 180 fade 0 0.12 0.08 vol 0.4
# A foul: a low buzz that falls, whatever the penalty.
sox -n -r 22050 -c 1 -C 3 "$root/data/sound/game/foul.ogg" synth 0.45 sawtooth 220-110 lowpass 1500 fade 0 0.45 0.25 norm -3
sox -n -r 22050 -c 1 -C 3 "$root/data/sound/game/tip.ogg" synth 0.4 sine 1200-2400 fade 0 0.4 0.3 vol 0.5
sox -n -r 22050 -c 1 -C 3 "$root/data/sound/game/dyn_obj_unlock.ogg" synth 0.3 pluck 440 pluck 554 pluck 660 delay 0 0.06 0.12 remix - fade 0 0.3 0.2 vol 0.6
sox -n -r 22050 -c 1 -C 3 "$root/data/sound/game/light_source_changed.ogg" synth 0.2 brownnoise fade 0 0.2 0.15 vol 0.4
sox -n -r 22050 -c 1 -C 3 "$root/data/sound/game/compound_obj_changed.ogg" synth 0.2 pluck 880 pluck 1100 fade 0 0.2 0.12 vol 0.6
# The garden chest's state sounds, named after the state left: the lid opening, and closing.
sox -n -r 22050 -c 1 -C 3 "$root/data/sound/game/chest_0.ogg" synth 0.35 brownnoise lowpass 900 fade 0 0.35 0.25 vol 0.5
sox -n -r 22050 -c 1 -C 3 "$root/data/sound/game/chest_1.ogg" synth 0.2 brownnoise lowpass 600 fade 0 0.2 0.15 vol 0.6

# The level's end: two variants of the level-complete fanfare (Ogg and WAV), a falling tone when
# it fails, and the garden's ambient sounds (a looped breeze, a bird now and then).
sox -n -r 44100 -c 1 -C 4 "$root/data/sound/game/game_level_complete_0.ogg" synth 0.9 pluck 523 pluck 659 pluck 784 delay 0 0.15 0.3 remix - fade 0 0.9 0.4 vol 0.7
sox -n -r 22050 -c 1 -b 16 "$root/data/sound/game/game_level_complete_1.wav" synth 0.8 pluck 587 pluck 740 pluck 880 delay 0 0.12 0.24 remix - fade 0 0.8 0.4 vol 0.7
sox -n -r 22050 -c 1 -C 3 "$root/data/sound/game/game_level_failed.ogg" synth 0.7 sine 440-220 fade 0 0.7 0.3 vol 0.6
mkdir -p "$root/data/sound/game/amb"
sox -n -r 22050 -c 1 -C 2 "$root/data/sound/game/amb/breeze.ogg" synth 3 brownnoise fade 0.5 3 0.5 vol 0.25
sox -n -r 22050 -c 1 -C 3 "$root/data/sound/game/amb/bird.ogg" synth 0.25 sine 2400-3200 synth 0.25 sine amod 12 fade 0 0.25 0.1 vol 0.4

# The bonus task: a rising slide as its panel comes in, a falling one as it leaves, a pen's
# scratch as a line is struck, a bright chord on success and a low buzz on failure. The scaling
# screen: a whoosh as the head-up display slides away, a descending sweep for the zoom and a chime
# when it is done.
mkdir -p "$root/data/sound/game/BonusTask" "$root/data/sound/game/ScalingGameScreen"
sox -n -r 22050 -c 1 -C 3 "$root/data/sound/game/BonusTask/appear.ogg" synth 0.3 sine 500-900 fade 0 0.3 0.15 vol 0.5
sox -n -r 22050 -c 1 -C 3 "$root/data/sound/game/BonusTask/disappear.ogg" synth 0.3 sine 900-500 fade 0 0.3 0.15 vol 0.5
sox -n -r 22050 -c 1 -C 3 "$root/data/sound/game/BonusTask/element_cross.ogg" synth 0.25 pinknoise highpass 2000 fade 0 0.25 0.1 vol 0.4
sox -n -r 22050 -c 1 -C 3 "$root/data/sound/game/BonusTask/success.ogg" synth 0.6 pluck 784 pluck 988 pluck 1175 remix - fade 0 0.6 0.3 vol 0.6
sox -n -r 22050 -c 1 -C 3 "$root/data/sound/game/BonusTask/fail.ogg" synth 0.4 square 150 fade 0 0.4 0.2 vol 0.3
sox -n -r 22050 -c 1 -C 3 "$root/data/sound/game/ScalingGameScreen/interface_disappear.ogg" synth 0.4 brownnoise highpass 400 fade 0.05 0.4 0.3 vol 0.4
sox -n -r 22050 -c 1 -C 3 "$root/data/sound/game/ScalingGameScreen/scaling.ogg" synth 1.0 sine 1200-300 fade 0.1 1.0 0.4 vol 0.4
sox -n -r 22050 -c 1 -C 3 "$root/data/sound/game/ScalingGameScreen/complete.ogg" synth 0.7 pluck 659 pluck 880 pluck 1319 delay 0 0.1 0.2 remix - fade 0 0.7 0.3 vol 0.6

# The task list's brush: a soft rise as a found picture shows on its entry, a swish as the brush wipes it.
mkdir -p "$root/data/sound/game/TasksList/DisappearanceByBrush"
sox -n -r 22050 -c 1 -C 3 "$root/data/sound/game/TasksList/DisappearanceByBrush/image_appear.ogg" synth 0.3 sine 660-990 fade 0.05 0.3 0.15 vol 0.5
sox -n -r 22050 -c 1 -C 3 "$root/data/sound/game/TasksList/DisappearanceByBrush/brush.ogg" synth 0.5 pinknoise highpass 1500 fade 0.1 0.5 0.3 vol 0.4
# The break menu's brush: a short swish of bristles as it starts painting.
mkdir -p "$root/data/sound/game/BrushPushScreenEffect"
sox -n -r 22050 -c 1 -C 3 "$root/data/sound/game/BrushPushScreenEffect/start.ogg" synth 0.45 pinknoise highpass 900 lowpass 5000 fade 0.08 0.45 0.25 vol 0.35
# The characters: a fairy's chime as it appears, a rising sparkle when it is caught and a soft
# puff when a click misses it; the big ghost's thud when hit, its fading wail when beaten and a
# hollow whoosh when a click misses it.
sox -n -r 22050 -c 1 -C 3 "$root/data/sound/game/fairy_appear.ogg" synth 0.5 pluck 1760 pluck 2217 pluck 2637 delay 0 0.08 0.16 remix - fade 0 0.5 0.3 vol 0.5
sox -n -r 22050 -c 1 -C 3 "$root/data/sound/game/fairy_kill.ogg" synth 0.35 sine 1500-3000 fade 0 0.35 0.2 vol 0.5
sox -n -r 22050 -c 1 -C 3 "$root/data/sound/game/fairy_miss.ogg" synth 0.15 pinknoise highpass 2000 fade 0 0.15 0.1 vol 0.3
sox -n -r 22050 -c 1 -C 3 "$root/data/sound/game/ghost_damage.ogg" synth 0.2 sine 160-90 fade 0 0.2 0.12 vol 0.7
sox -n -r 22050 -c 1 -C 3 "$root/data/sound/game/ghost_kill.ogg" synth 0.9 sine 600-150 synth 0.9 sine amod 7 fade 0 0.9 0.5 vol 0.6
sox -n -r 22050 -c 1 -C 3 "$root/data/sound/game/ghost_miss.ogg" synth 0.25 brownnoise highpass 300 fade 0.05 0.25 0.15 vol 0.3
# The gallery's picture zooming to the screen and back, and arriving.
mkdir -p "$root/data/sound/game/GalleryScreen"
sox -n -r 22050 -c 1 -C 3 "$root/data/sound/game/GalleryScreen/picture_state__from_box_to_screen.ogg" synth 0.5 sine 300-900 fade 0.05 0.5 0.2 vol 0.4
sox -n -r 22050 -c 1 -C 3 "$root/data/sound/game/GalleryScreen/picture_state__from_screen_to_box.ogg" synth 0.5 sine 900-300 fade 0.05 0.5 0.2 vol 0.4
sox -n -r 22050 -c 1 -C 3 "$root/data/sound/game/GalleryScreen/picture_state__by_screen.ogg" synth 0.3 pluck 988 fade 0 0.3 0.15 vol 0.5
sox -n -r 22050 -c 1 -C 3 "$root/data/sound/game/GalleryScreen/picture_state__by_box.ogg" synth 0.3 pluck 659 fade 0 0.3 0.15 vol 0.5

# The options' measuring sound: a short bell at the volume the player just set.
sox -n -r 22050 -c 1 -C 3 "$root/data/sounds/measure.ogg" synth 0.4 pluck 880 fade 0 0.4 0.25 vol 0.7

# A mini-game won: a bright rising arpeggio as its complete screen comes.
sox -n -r 22050 -c 1 -C 3 "$root/data/sound/game/mini_game_complete.ogg" synth 0.8 pluck 659 pluck 784 pluck 1047 delay 0 0.1 0.2 remix - fade 0 0.8 0.4 vol 0.7

# The jigsaw: a piece taken (a soft knock), dropped home (two rising plucks) and dropped astray
# (a low dull thud).
mkdir -p "$root/data/sound/game/puzzle"
sox -R -n -r 22050 -c 1 -C 3 "$root/data/sound/game/puzzle/element_catch.ogg" synth 0.12 pluck 392 fade 0 0.12 0.08 vol 0.6
sox -R -n -r 22050 -c 1 -C 3 "$root/data/sound/game/puzzle/element_release_correct.ogg" synth 0.35 pluck 784 pluck 1175 delay 0 0.08 remix - fade 0 0.35 0.2 vol 0.6
sox -R -n -r 22050 -c 1 -C 3 "$root/data/sound/game/puzzle/element_release_wrong.ogg" synth 0.2 sine 140 fade 0 0.2 0.15 vol 0.6

# The pick lock: a pin set (a dry double tick) and the door handle's warning rattle (a short
# metallic buzz).
mkdir -p "$root/data/sound/game/PickLock"
sox -R -n -r 22050 -c 1 -C 3 "$root/data/sound/game/PickLock/success_lock_click.ogg" synth 0.1 pluck 1760 pluck 2640 delay 0 0.04 remix - fade 0 0.1 0.06 vol 0.7
sox -R -n -r 22050 -c 1 -C 3 "$root/data/sound/game/PickLock/lock_click_warning.ogg" synth 0.18 square 95 highpass 600 fade 0 0.18 0.1 vol 0.4
