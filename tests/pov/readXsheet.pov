// Reads an Xsheet the way an animation scene does and prints what it read.
#version 3.7;
global_settings { assumed_gamma 1.0 }

#fopen Sheet "xsheet.txt" read
#read (Sheet, Wave, Fps, FpsLabel, Frames, FramesLabel, Phonemes, PhonemesLabel, Keys, KeysLabel)
#debug concat("wave ", Wave, "\n")
#debug concat(FpsLabel, " ", str(Fps, 0, 2), " ", FramesLabel, " ", str(Frames, 0, 0), " ",
              PhonemesLabel, " ", str(Phonemes, 0, 0), " ", KeysLabel, " ", str(Keys, 0, 0), "\n")
#for (I, 1, Keys)
  #read (Sheet, Frame, Phoneme, Name)
  #debug concat("key ", str(Frame, 0, 0), " ", str(Phoneme, 0, 0), " ", Name, "\n")
#end
#fclose Sheet

camera { location <0, 0, -3> look_at <0, 0, 0> }
light_source { <2, 4, -3> color rgb 1 }
sphere { <0, 0, 0>, 1 pigment { color rgb <1, 0.2, 0.2> } }
