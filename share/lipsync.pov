// Animates a mouth from a Pelko Xsheet: image N of the animation shows Xsheet frame N, so
// render as many images as the Xsheet has frames and play them at its frame rate, e.g.
//   povray +Ilipsync.pov +KFI0 +KFF49 +W320 +H240
// The Xsheet is read from "xsheet.txt" in the current folder. The mouth shapes below are the
// five points of each line of the shipped Phonem.txt, in file order: keep them in step with
// your own phoneme file.
#version 3.7;
global_settings { assumed_gamma 1.0 }

#declare Shapes = array[10][5] {
  {<0,0>,<0,0>,<0,0>,<0,0>,<0,0>},                    // r rest
  {<0.2,0>,<0,0.4>,<0,-1.6>,<0,0.4>,<-0.2,0>},        // a AI
  {<-0.3,0>,<0,0.3>,<0,-0.8>,<0,0.3>,<0.3,0>},        // e E
  {<0.8,0>,<0.1,0.7>,<0,-1.2>,<-0.1,0.7>,<-0.8,0>},   // o O
  {<1.2,0>,<0.3,0.4>,<0,-0.6>,<-0.3,0.4>,<-1.2,0>},   // u U
  {<0,0>,<0,0.3>,<0,0.2>,<0,0.3>,<0,0>},              // f FV
  {<0.4,0>,<0,0.5>,<0,-1.0>,<0,0.5>,<-0.4,0>},        // l L
  {<0.3,0>,<0,-0.1>,<0,0.1>,<0,-0.1>,<-0.3,0>},       // m MBP
  {<1.5,0>,<0.5,0.3>,<0,-0.4>,<-0.5,0.3>,<-1.5,0>},   // w WQ
  {<-0.1,0>,<0,0.15>,<0,-0.4>,<0,0.15>,<0.1,0>}       // c etc
}

#fopen Sheet "xsheet.txt" read
#read (Sheet, Wave, SheetFps, FpsLabel, Frames, FramesLabel, Phonemes, PhonemesLabel, Keys, KeysLabel)
#declare KeyFrame = array[max(Keys, 1)];
#declare KeyPhoneme = array[max(Keys, 1)];
#declare KeyName = array[max(Keys, 1)];
#for (I, 0, Keys - 1)
  #read (Sheet, F, P, N)
  #declare KeyFrame[I] = F;
  #declare KeyPhoneme[I] = P;
  #declare KeyName[I] = N;
#end
#fclose Sheet

// The frame shown: the image number of the animation.
#declare Frame = frame_number;

// The key at or before the frame, and the next one to blend towards.
#declare From = 0;
#for (I, 0, Keys - 1)
  #if (KeyFrame[I] <= Frame) #declare From = I; #end
#end
#declare To = min(From + 1, max(Keys - 1, 0));
#declare Ratio = 0;
#if (Keys > 1 & To != From & Frame > KeyFrame[From])
  #declare Ratio = min(1, (Frame - KeyFrame[From]) / (KeyFrame[To] - KeyFrame[From]));
#end
#if (Keys > 0)
  #debug concat("frame ", str(Frame, 0, 0), ": ", KeyName[From], " -> ", KeyName[To], " ",
                str(Ratio, 0, 3), "\n")
#end

// Point I of a shape's outline: corners, upper lip, lower lip, as the preview box draws it
// (y up here).
#macro Point(S, I)
  #local R = Shapes[S][2] + <-0.75, -0.1>;
  #switch (I)
    #case (0) #local R = Shapes[S][0] + <-2, 0>; #break
    #case (1) #local R = Shapes[S][1] + <-0.6, 0>; #break
    #case (2) #local R = Shapes[S][3] + <0.6, 0>; #break
    #case (3) #local R = Shapes[S][4] + <2, 0>; #break
    #case (4) #local R = Shapes[S][2] + <0.75, -0.1>; #break
  #end
  R
#end

#if (Keys > 0)
  union {
    #for (I, 0, 5)
      #local J = mod(I + 1, 6);
      #local P = Point(KeyPhoneme[From], I) + (Point(KeyPhoneme[To], I) - Point(KeyPhoneme[From], I)) * Ratio;
      #local Q = Point(KeyPhoneme[From], J) + (Point(KeyPhoneme[To], J) - Point(KeyPhoneme[From], J)) * Ratio;
      sphere { <P.u, P.v, 0>, 0.12 }
      cylinder { <P.u, P.v, 0>, <Q.u, Q.v, 0>, 0.12 }
    #end
    pigment { color rgb <0.94, 0.22, 0.22> }
  }
#end

camera { location <0, 0, -8> look_at <0, 0, 0> }
light_source { <3, 5, -8> color rgb 1 }
background { color rgb <0.95, 0.95, 0.97> }
