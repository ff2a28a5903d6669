extends Node
# Quits at the end of its first frame; the caller times the process and its peak memory.

func _process(_delta):
	print("peer first_frame_us %d" % OS.get_ticks_usec())
	get_tree().quit()
