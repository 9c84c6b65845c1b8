"""The level generator's parts, for tools/levelgen.py (its front end):

- track:     a track as a value, from its knots, sampled by the engine
             (`throng track-sample`), and where a spot beside it lies;
- levels:    each shipped level's own content, as plain data;
- builders:  the scene entries every level shares, and the whole scene;
- steering:  steering plans and the input traces that follow them.
"""
