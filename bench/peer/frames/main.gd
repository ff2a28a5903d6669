extends Node
# Times FRAMES frames after a warm-up with the engine's own clock. Run with --fixed-fps 60 so
# every frame runs at once, with no wait for real time.

const Counter = preload("res://counter.gd")
const NODES = 1000
const WARMUP = 600
const FRAMES = 3000

var frame = 0
var start = 0

func _ready():
	for i in range(NODES):
		var n = Node.new()
		n.set_script(Counter)
		add_child(n)

func _process(_delta):
	frame += 1
	if frame == WARMUP:
		start = OS.get_ticks_usec()
	elif frame == WARMUP + FRAMES:
		var us = OS.get_ticks_usec() - start
		var total = 0
		for n in get_children():
			total += n.frames
		print("peer frame_us %.3f nodes %d counted %d" % [float(us) / FRAMES, get_child_count(), total])
		get_tree().quit()
