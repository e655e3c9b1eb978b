// What other subsystems and the frame painters need of images before they
// are built: nothing is pending any more.
