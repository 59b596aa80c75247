"use client";
import { useCallback, useEffect, useRef, useState } from "react";
import { FRAME_PERIOD_MS, LAST_FRAME, framePaths, nextLoopFrame, restingFrame } from "./frame-player";

type Timer = ReturnType<typeof setInterval> | null;

/** A tile's 24 frames on its canvas: the hover loop, the one-shot play and the resting frame. */
export function useTileAnimation(folder: string, isActive: boolean, isPartOfCombination: boolean) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const images = useRef<HTMLImageElement[]>([]);
  const hoverTimer = useRef<Timer>(null);
  const playTimer = useRef<Timer>(null);
  const [frame, setFrame] = useState(0);
  const [playing, setPlaying] = useState(false);
  const frameRef = useRef(frame);
  useEffect(() => {
    frameRef.current = frame;
  }, [frame]);

  const draw = useCallback((index: number) => {
    const canvas = canvasRef.current;
    const image = images.current[index];
    if (!canvas || !image) return;
    const paint = () => {
      if (frameRef.current !== index) return;
      canvas.width = canvas.clientWidth;
      canvas.height = canvas.clientHeight;
      const context = canvas.getContext("2d");
      if (!context) return;
      context.clearRect(0, 0, canvas.width, canvas.height);
      context.drawImage(image, 0, 0, canvas.width, canvas.height);
    };
    if (image.complete && image.naturalWidth > 0) paint();
    else image.addEventListener("load", paint, { once: true });
  }, []);

  useEffect(() => {
    images.current = framePaths(folder).map((path) => {
      const image = new Image();
      image.src = path;
      return image;
    });
    draw(frameRef.current);
  }, [folder, draw]);

  useEffect(() => draw(frame), [frame, draw]);

  const stopHover = () => {
    if (hoverTimer.current) clearInterval(hoverTimer.current);
    hoverTimer.current = null;
  };
  const stopPlay = () => {
    if (playTimer.current) clearInterval(playTimer.current);
    playTimer.current = null;
  };

  const play = useCallback(() => {
    stopPlay();
    setPlaying(true);
    playTimer.current = setInterval(() => {
      const next = frameRef.current + 1;
      if (next >= LAST_FRAME) {
        stopPlay();
        setPlaying(false);
        setFrame(LAST_FRAME);
        return;
      }
      setFrame(next);
    }, FRAME_PERIOD_MS);
  }, []);

  const onPointerEnter = () => {
    if (isActive || playing || hoverTimer.current) return;
    hoverTimer.current = setInterval(() => setFrame((current) => nextLoopFrame(current)), FRAME_PERIOD_MS);
  };
  const onPointerLeave = () => {
    if (isActive || playing) return;
    stopHover();
    setFrame(0);
  };

  /** The click's part of the animation: a tile that was active drops to frame 0, any other plays once. */
  const onChosen = (wasActive: boolean) => {
    if (isPartOfCombination) return;
    stopHover();
    if (wasActive) {
      stopPlay();
      setPlaying(false);
      setFrame(0);
    } else {
      play();
    }
  };

  useEffect(() => {
    // eslint-disable-next-line react-hooks/set-state-in-effect -- a tile at rest shows the frame its flags give
    if (!isPartOfCombination && !playing) setFrame(restingFrame(isActive));
  }, [isActive, playing, isPartOfCombination]);

  useEffect(() => {
    if (isPartOfCombination && !playing && frameRef.current < LAST_FRAME) play();
  }, [isPartOfCombination, playing, play]);

  useEffect(
    () => () => {
      stopHover();
      stopPlay();
    },
    [],
  );

  return { canvasRef, frame, onPointerEnter, onPointerLeave, onChosen };
}
