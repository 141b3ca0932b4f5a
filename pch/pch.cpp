void velmoPchAnchor() {}
