#pragma once
// Metaball: one weighted ball of a MetaballField; eleven floats in this order.
// Positions are field coordinates, the cube [-1, 1]^3. vel, goal and timer serve only
// MetaballField::animate (vel in field units per unit of dt, timer in units of dt).

struct Metaball {
    float pos[3];    // centre (x, y, z)
    float vel[3];    // velocity
    float goal[3];   // point animate() steers toward
    float timer;     // time left before animate() draws a new goal
    float strength;  // weight in the energy sum; finite and never negative once set by setBalls
};
