extends Node

var frames = 0

func _process(_delta):
	frames += 1
