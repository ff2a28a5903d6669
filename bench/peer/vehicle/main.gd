extends Node
# The car world of our physics benchmark: ground, 50 static boxes on a ring of radius 60, 20 areas
# on a ring of radius 25 the car circles through, a 1200 kg car with four wheels, throttle 0.7 and
# steer 0.35. Run with --fixed-fps 50: one physics step a frame, with no wait for real time.

const WARMUP = 300
const FRAMES = 3000

var frame = 0
var start = 0
var car
var contacts = 0

func box_shape(extents):
	var cs = CollisionShape.new()
	cs.shape = BoxShape.new()
	cs.shape.extents = extents
	return cs

func _ready():
	var ground = StaticBody.new()
	ground.translation = Vector3(0, -0.5, 0)
	ground.add_child(box_shape(Vector3(500, 0.5, 500)))
	add_child(ground)
	for k in range(50):
		var a = TAU * k / 50.0
		var b = StaticBody.new()
		b.translation = Vector3(sin(a) * 60.0, 1.0, cos(a) * 60.0)
		b.add_child(box_shape(Vector3(1, 1, 1)))
		add_child(b)
	for k in range(20):
		var a = TAU * k / 20.0
		var z = Area.new()
		z.translation = Vector3(sin(a) * 25.0, 1.0, cos(a) * 25.0 - 25.0)
		z.add_child(box_shape(Vector3(3, 1, 3)))
		z.connect("body_entered", self, "_on_contact")
		z.connect("body_exited", self, "_on_contact")
		add_child(z)
	car = VehicleBody.new()
	car.mass = 1200.0
	car.can_sleep = false
	car.translation = Vector3(0, 1.2, 0)
	car.add_child(box_shape(Vector3(0.9, 0.4, 2.0)))
	for w in [Vector3(0.85, -0.2, 1.35), Vector3(-0.85, -0.2, 1.35), Vector3(0.85, -0.2, -1.35), Vector3(-0.85, -0.2, -1.35)]:
		var wheel = VehicleWheel.new()
		wheel.translation = w
		wheel.use_as_traction = true
		wheel.use_as_steering = w.z > 0
		wheel.wheel_radius = 0.45
		wheel.wheel_rest_length = 0.4
		wheel.suspension_travel = 0.3
		wheel.suspension_stiffness = 30.0
		wheel.wheel_friction_slip = 2.0
		wheel.wheel_roll_influence = 0.1
		car.add_child(wheel)
	add_child(car)
	# Set once its wheels are in the tree: the body hands these to its wheels.
	car.engine_force = 0.7 * 6000.0
	car.steering = deg2rad(0.35 * 30.0)

func _on_contact(_body):
	contacts += 1

func _physics_process(_delta):
	# The yard's governor: no drive force from 12 m/s.
	car.engine_force = 0.0 if car.linear_velocity.length() >= 12.0 else 0.7 * 6000.0
	frame += 1
	if frame == WARMUP:
		start = OS.get_ticks_usec()
	elif frame == WARMUP + FRAMES:
		var us = OS.get_ticks_usec() - start
		print("peer step_us %.3f contacts %d speed %.2f" % [float(us) / FRAMES, contacts, car.linear_velocity.length()])
		get_tree().quit()
